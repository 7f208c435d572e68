// The fake content manager: a path map in place of files and processors.
#include "tests/support/FakeContentManager.h"

namespace quarl::test {

namespace {

bool isSeparator(wchar c) { return c == u'/' || c == u'\\'; }

// Only tells whether a path has a root and whether two roots are the same: "/" for a Linux
// absolute path, a drive letter, or the server and (all but the last character of) the share
// of a network path.
stringw getRoot(const stringw& path) {
  if (path.size() >= 1 && path[0] == u'/' && (path.size() < 2 || !isSeparator(path[1]))) return stringw(u"/");
  if (path.size() < 2) return stringw();
  if (path[1] == u':') return path.subString(0, 1);
  if (!isSeparator(path[0]) || !isSeparator(path[1])) return stringw();
  u32 separators = 0;
  for (u32 i = 2; i < path.size(); ++i) {
    if (isSeparator(path[i]) && ++separators == 2) return path.subString(0, i - 1);
  }
  return path;
}

bool startsWith(const stringw& text, const wchar* start) { return text.equalsn(start, detail::textLength(start)); }

}  // namespace

FakeContentManager::FakeContentManager() : makeRelativeCount(0) { searchPaths.push_back(stringw()); }

FakeContentManager::~FakeContentManager() {
  for (auto it = contents.begin(); !it.atEnd(); ++it) it->getValue()->drop();
}

void FakeContentManager::addContent(const stringw& path, IContentObject* object) {
  object->grab();
  IContentObject*& slot = contents[path];
  if (slot) slot->drop();
  slot = object;
}

IContentObject* FakeContentManager::addObject(ContentType type, const stringw& path, u32 flags) {
  IContentObject* object = new FakeContentObject(type, ContentKey(this, path), flags);
  addContent(path, object);
  object->drop();
  return object;
}

IAtlasTexture* FakeContentManager::addAtlasTexture(const stringw& path, u32 flags) {
  IAtlasTexture* atlas = new FakeAtlasTexture(ContentKey(this, path), flags);
  addContent(path, atlas);
  atlas->drop();
  return atlas;
}

IContentObject* FakeContentManager::getContent(ContentType type, const stringw& path, bool relative) {
  Load load{type, path, relative, stringw(), false};
  IContentObject* result = nullptr;
  if (!path.empty()) {
    load.resolved = relative ? resolvePath(getTopSearchPath(), path) : path;
    auto it = contents.find(load.resolved);
    if (!it.atEnd() && it->getValue()->getContentType() == type) {
      IContentObject* cached = it->getValue();
      if (cached->getContentFlags() & ContentFlags::Shared) {
        cached->grab();
        result = cached;
      } else {
        result = cached->cloneContent();
      }
    }
  }
  load.found = result != nullptr;
  loads.push_back(load);
  return result;
}

void FakeContentManager::makeRelativePath(stringw& out, const stringw& path) {
  ++makeRelativeCount;
  out = relativePath(getTopSearchPath(), path);
}

void FakeContentManager::pushSearchPath(const stringw& path) { searchPaths.push_back(path); }

void FakeContentManager::popSearchPath() {
  if (searchPaths.size() > 1) searchPaths.erase(searchPaths.size() - 1);
}

const stringw& FakeContentManager::getTopSearchPath() const { return searchPaths[searchPaths.size() - 1]; }

void FakeContentManager::clearRecord() {
  loads.clear();
  makeRelativeCount = 0;
}

stringw FakeContentManager::resolvePath(const stringw& base, const stringw& path) {
  s32 lastSeparator = -1;
  for (u32 i = 0; i < base.size(); ++i) {
    if (isSeparator(base[i])) lastSeparator = static_cast<s32>(i);
  }
  if (lastSeparator < 0 || !getRoot(path).empty()) return path;

  stringw folder = base.subString(0, static_cast<u32>(lastSeparator));
  stringw rest = path;
  for (;;) {
    if (startsWith(rest, u"../") || startsWith(rest, u"..\\")) {
      rest = rest.subString(3, rest.size());
      s32 cut = -1;
      for (u32 i = 0; i < folder.size(); ++i) {
        if (isSeparator(folder[i])) cut = static_cast<s32>(i);
      }
      folder = cut < 0 ? stringw() : folder.subString(0, static_cast<u32>(cut));
    } else if (startsWith(rest, u"./") || startsWith(rest, u".\\")) {
      rest = rest.subString(2, rest.size());
    } else {
      break;
    }
  }
  if (folder.empty()) return rest;
  return folder + u"/" + rest;
}

stringw FakeContentManager::relativePath(const stringw& base, const stringw& path) {
  if (base.empty() || getRoot(base) != getRoot(path)) return path;

  // Walk the common start; the last separator both share marks where the two part.
  s32 common = -1;
  for (u32 i = 0; i < base.size() && i < path.size(); ++i) {
    const bool bothSeparators = isSeparator(base[i]) && isSeparator(path[i]);
    if (bothSeparators)
      common = static_cast<s32>(i);
    else if (base[i] != path[i])
      break;
  }

  stringw result;
  for (u32 i = static_cast<u32>(common + 1); i < base.size(); ++i) {
    if (isSeparator(base[i])) result += u"../";
  }
  result += path.subString(static_cast<u32>(common + 1), path.size());
  for (u32 i = 0; i < result.size(); ++i) {
    if (result[i] == u'\\') result[i] = u'/';
  }
  return result;
}

}  // namespace quarl::test
