// Path utilities: pure text rules first, then the few that ask the system.
#include "engine/platform/Path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "engine/core/Array.h"
#include "engine/core/Utf.h"
#include "engine/platform/FileRules_internal.h"

namespace quarl::io {

namespace {

// Last index holding one of the separators (and ':' when asked); -1 when none.
s32 findLastSeparator(const stringw& path, bool withDriveMark) {
  for (s32 i = static_cast<s32>(path.size()) - 1; i >= 0; --i) {
    const wchar c = path[static_cast<u32>(i)];
    if (isSeparator(c) || (withDriveMark && c == u':')) return i;
  }
  return -1;
}

stringw subStringFrom(const stringw& text, u32 start) {
  if (start >= text.size()) return stringw();
  return text.subString(start, text.size() - start);
}

void replaceBackslashes(stringw& text) {
  for (u32 i = 0; i < text.size(); ++i) {
    if (text[i] == u'\\') text[i] = u'/';
  }
}

bool startsWithDots(const stringw& path, u32 dots) {
  if (path.size() < dots + 1) return false;
  for (u32 i = 0; i < dots; ++i) {
    if (path[i] != u'.') return false;
  }
  return isSeparator(path[dots]);
}

}  // namespace

std::string toSystemPath(const stringw& path) {
  std::string result = utf16ToUtf8(path.c_str(), path.size());
  for (char& c : result) {
    if (c == '\\') c = '/';
  }
  return result;
}

stringw getDirectoryPart(const stringw& path) {
  const s32 last = findLastSeparator(path, true);
  if (last <= 0) return stringw();
  return path.subString(0, static_cast<u32>(last) + 1);
}

stringw getFileNamePart(const stringw& path) {
  const s32 last = findLastSeparator(path, true);
  if (last < 0) return path;
  return subStringFrom(path, static_cast<u32>(last) + 1);
}

stringw getFileExtension(const stringw& path) {
  const s32 dot = path.findLast(u'.');
  if (dot < 0 || dot <= findLastSeparator(path, false)) return stringw();
  return subStringFrom(path, static_cast<u32>(dot) + 1);
}

stringw getRoot(const stringw& path) {
  // On Linux a single leading '/' is the root of an absolute path, even on its own.
  if (path.size() >= 1 && path[0] == u'/' && (path.size() < 2 || !isSeparator(path[1]))) {
    return stringw(u"/");
  }
  if (path.size() < 2) return stringw();
  if (path[1] == u':') return path.subString(0, 1);
  if (isSeparator(path[0]) && isSeparator(path[1])) {
    // The separator that ends the share name: the second one after the leading pair.
    u32 found = 0;
    for (u32 i = 2; i < path.size(); ++i) {
      if (isSeparator(path[i]) && ++found == 2) return path.subString(0, i - 1);
    }
    return path;
  }
  return stringw();
}

bool isAbsolutePath(const stringw& path) { return !getRoot(path).empty(); }

stringw makeRelativePath(const stringw& baseFile, const stringw& path) {
  if (baseFile.empty() || getRoot(baseFile) != getRoot(path)) return path;

  // Walk the common prefix, remembering the last separator both share.
  s32 common = -1;
  for (u32 i = 0; i < baseFile.size() && i < path.size(); ++i) {
    const bool bothSeparators = isSeparator(baseFile[i]) && isSeparator(path[i]);
    if (bothSeparators) {
      common = static_cast<s32>(i);
    } else if (baseFile[i] != path[i]) {
      break;
    }
  }

  stringw result;
  for (u32 i = static_cast<u32>(common + 1); i < baseFile.size(); ++i) {
    if (isSeparator(baseFile[i])) result += u"../";
  }
  result += subStringFrom(path, static_cast<u32>(common + 1));
  replaceBackslashes(result);
  return result;
}

stringw resolvePath(const stringw& baseFile, const stringw& path) {
  const s32 last = findLastSeparator(baseFile, false);
  if (baseFile.empty() || last < 0 || isAbsolutePath(path)) return path;

  // A base under the Linux root keeps its root even when every folder is folded away, so an
  // absolute base never turns into one relative to the working directory.
  const bool rooted = getRoot(baseFile) == u"/";

  stringw folder = last > 0 ? baseFile.subString(0, static_cast<u32>(last)) : stringw();
  stringw rest = path;
  for (;;) {
    if (startsWithDots(rest, 2)) {
      rest = subStringFrom(rest, 3);
      const s32 cut = findLastSeparator(folder, false);
      folder = cut > 0 ? folder.subString(0, static_cast<u32>(cut)) : stringw();
    } else if (startsWithDots(rest, 1)) {
      rest = subStringFrom(rest, 2);
    } else {
      break;
    }
  }

  if (folder.empty()) return rooted ? stringw(u"/") + rest : rest;
  return folder + u"/" + rest;
}

stringw getAbsolutePath(const stringw& path) {
  if (path.empty()) return stringw();
  stringw full = path;
  replaceBackslashes(full);
  if (full[0] != u'/') {
    const stringw cwd = getWorkingDirectory();
    if (cwd.empty()) return stringw();
    full = cwd + u"/" + full;
  }
  const bool trailing = isSeparator(path[path.size() - 1]);

  // Fold the segments: empty ones and "." vanish, ".." removes its predecessor (the root
  // has none).
  array<stringw> segments;
  u32 start = 0;
  for (u32 i = 0; i <= full.size(); ++i) {
    if (i < full.size() && full[i] != u'/') continue;
    const stringw segment = full.subString(start, i - start);
    start = i + 1;
    if (segment.empty() || segment == u".") continue;
    if (segment == u"..") {
      if (!segments.empty()) segments.erase(segments.size() - 1);
      continue;
    }
    segments.push_back(segment);
  }

  stringw result;
  for (u32 i = 0; i < segments.size(); ++i) {
    result += u"/";
    result += segments[i];
  }
  if (result.empty() || trailing) result += u"/";
  return result;
}

stringw getWorkingDirectory() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof(buffer))) return stringw();
  return utf8ToUtf16(buffer);
}

bool setWorkingDirectory(const stringw& path) {
  if (path.empty()) return false;
  return chdir(toSystemPath(path).c_str()) == 0;
}

bool createDirectory(const stringw& path, bool recursive) {
  if (path.empty()) return false;
  if (!recursive) return mkdir(toSystemPath(path).c_str(), 0700) == 0;

  bool created = false;
  for (u32 i = 0; i <= path.size(); ++i) {
    const bool end = i == path.size();
    if (!end && !isSeparator(path[i])) continue;
    // A trailing separator was the last prefix already; doubled separators add nothing.
    if (end && isSeparator(path[i - 1])) break;
    if (!end && i > 0 && isSeparator(path[i - 1])) continue;
    const stringw prefix = end ? path : path.subString(0, i) + u"/";
    created = mkdir(toSystemPath(prefix).c_str(), 0700) == 0;
    if (!created && errno != EEXIST) return false;
  }
  return created;
}

bool removeDirectory(const stringw& path) {
  if (path.empty()) return false;
  return rmdir(toSystemPath(path).c_str()) == 0;
}

}  // namespace quarl::io
