// The fake content manager: a path map in place of files and processors.
#include "tests/support/FakeContentManager.h"

#include "engine/platform/Path.h"

namespace quarl::test {

// An empty bottom search path keeps getTopSearchPath valid, and popSearchPath never removes it.
FakeContentManager::FakeContentManager() : makeRelativeCount(0) { searchPaths.push_back(stringw()); }

FakeContentManager::~FakeContentManager() {
  // Releases the reference addContent took on each stored object.
  for (auto it = contents.begin(); !it.atEnd(); ++it) it->getValue()->drop();
}

void FakeContentManager::addContent(const stringw& path, IContentObject* object) {
  // Grabbing before dropping the old slot keeps re-adding the same object under its own path from
  // freeing it.
  object->grab();
  IContentObject*& slot = contents[path];
  if (slot) slot->drop();
  slot = object;
}

IContentObject* FakeContentManager::addObject(ContentType type, const stringw& path, u32 flags) {
  IContentObject* object = new FakeContentObject(type, ContentKey(this, path), flags);
  addContent(path, object);
  // Gives up the creation reference, so only the manager's grab remains and the returned pointer
  // is borrowed.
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
    // Relative paths resolve against the top search path, and absolute ones are looked up exactly
    // as given.
    load.resolved = relative ? resolvePath(getTopSearchPath(), path) : path;
    auto it = contents.find(load.resolved);
    // A wrong content type leaves result null, and the load is still recorded as not found.
    if (!it.atEnd() && it->getValue()->getContentType() == type) {
      IContentObject* cached = it->getValue();
      // A non-shared object is cloned each time, so every call returns a new instance.
      if (cached->getContentFlags() & ContentFlags::Shared) {
        cached->grab();
        result = cached;
      } else {
        result = cached->cloneContent();
      }
    }
  }
  load.found = result != nullptr;
  // Every call is recorded, including an empty path, which never reaches the lookup.
  loads.push_back(load);
  return result;
}

void FakeContentManager::makeRelativePath(stringw& out, const stringw& path) {
  // Counted so tests can check how often callers asked for relative paths; clearRecord resets it.
  ++makeRelativeCount;
  out = relativePath(getTopSearchPath(), path);
}

void FakeContentManager::pushSearchPath(const stringw& path) { searchPaths.push_back(path); }

stringw FakeContentManager::popSearchPath() {
  // Returns an empty string and keeps the bottom entry when only it remains.
  if (searchPaths.size() < 2) return stringw();
  stringw top = searchPaths.getLast();
  searchPaths.erase(searchPaths.size() - 1);
  return top;
}

const stringw& FakeContentManager::getTopSearchPath() const { return searchPaths[searchPaths.size() - 1]; }

void FakeContentManager::clearRecord() {
  loads.clear();
  makeRelativeCount = 0;
}

stringw FakeContentManager::resolvePath(const stringw& base, const stringw& path) {
  return io::resolvePath(base, path);
}

stringw FakeContentManager::relativePath(const stringw& base, const stringw& path) {
  return io::makeRelativePath(base, path);
}

}  // namespace quarl::test
