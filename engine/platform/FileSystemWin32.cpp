// The platform file system. Wildcards follow the find-first-file rules of the system this
// engine was first written for ('*' and '?' only, in the last part, '.' and '..' listed), but
// names compare case-sensitively, as Linux names do.
#include "engine/platform/FileSystemWin32.h"

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "engine/core/PropertyCollection.h"
#include "engine/core/Utf.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/Path.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/platform/os/DataFolders.h"

namespace quarl::io {

namespace {

bool hasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

// Bytes in one UTF-8 character, so '?' takes a whole character and '*' never stops inside one.
size_t characterLength(const char* text) {
  size_t length = 1;
  if (static_cast<unsigned char>(*text) >= 0xC0) {
    while ((static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) ++length;
  }
  return length;
}

// '*' any run of characters (none included), '?' exactly one.
bool matchesPattern(const char* pattern, const char* name) {
  const char* starPattern = nullptr;
  const char* starName = nullptr;
  while (*name) {
    if (*pattern == '?') {
      ++pattern;
      name += characterLength(name);
    } else if (*pattern == '*') {
      starPattern = ++pattern;
      starName = name;
    } else if (*pattern == *name) {
      ++pattern;
      ++name;
    } else if (starPattern) {
      // Let the last '*' take one more character and go on from there.
      pattern = starPattern;
      starName += characterLength(starName);
      name = starName;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

bool anyEntryMatches(const std::string& folder, const std::string& pattern) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = readdir(dir);
    if (!entry) break;
    found = matchesPattern(pattern.c_str(), entry->d_name);
  }
  closedir(dir);
  return found;
}

}  // namespace

CFileSystemWin32::CFileSystemWin32(IQuarlDevice* owner) : CFileSystem(owner) {}

CFileSystemWin32::~CFileSystemWin32() {}

bool CFileSystemWin32::existFile(const stringw& path, bool checkArchives) const {
  if (checkArchives) {
    for (u32 i = 0; i < archives.size(); ++i) {
      if (archives[i]->findFile(path) != -1) return true;
    }
  }
  if (path.empty()) return false;
  const std::string systemPath = toSystemPath(path);
  const size_t slash = systemPath.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : systemPath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? systemPath : systemPath.substr(slash + 1);
  // Wildcards in a folder part match nothing, as there.
  if (hasWildcard(folder)) return false;
  if (hasWildcard(name)) return anyEntryMatches(folder, name);
  struct stat info;
  return lstat(systemPath.c_str(), &info) == 0;
}

void CFileSystemWin32::getFolderNames(stringw& publisher, stringw& title) const {
  CPropertyCollection* settings = owner ? static_cast<CQuarlDeviceStub*>(owner)->getSettings() : nullptr;
  publisher = settings ? settings->getStringW(DeviceSettings::PublisherName) : stringw();
  title = settings ? settings->getStringW(DeviceSettings::TitleName) : stringw();
}

stringw CFileSystemWin32::getUserDataFolder() {
  if (!userDataFolder.empty()) return userDataFolder;
  stringw publisher;
  stringw title;
  getFolderNames(publisher, title);
  return os::userDataFolder(publisher, title);
}

stringw CFileSystemWin32::getCommonDataFolder() {
  if (!commonDataFolder.empty()) return commonDataFolder;
  stringw publisher;
  stringw title;
  getFolderNames(publisher, title);
  return os::commonDataFolder(publisher, title);
}

stringw CFileSystemWin32::getCacheFolder() {
  if (!cacheFolder.empty()) return cacheFolder;
  createDirectory(u"cache", false);
  return u"cache";
}

stringw getUserAppDataFolder() { return utf8ToUtf16(os::dataHome().c_str()); }

stringw getCommonAppDataFolder() { return utf8ToUtf16(os::dataHome().c_str()); }

stringw getUserDocumentsFolder() { return utf8ToUtf16(os::documentsFolder().c_str()); }

}  // namespace quarl::io
