// Working-directory listing through POSIX directory streams.
#include "engine/platform/FileList.h"

#include <dirent.h>
#include <sys/stat.h>

#include "engine/core/Utf.h"
#include "engine/platform/Path.h"

namespace quarl::io {

namespace {

u16 foldedUnit(wchar c) { return static_cast<u16>((c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c); }

}  // namespace

bool CFileList::SFileListEntry::operator<(const SFileListEntry& other) const {
  if (isDirectory != other.isDirectory) return isDirectory;
  for (u32 i = 0; i < name.size() && i < other.name.size(); ++i) {
    const u16 a = foldedUnit(name[i]);
    const u16 b = foldedUnit(other.name[i]);
    if (a != b) return a < b;
  }
  return name.size() < other.name.size();
}

CFileList::CFileList() : path(getWorkingDirectory()) {
  DIR* folder = opendir(".");
  if (!folder) return;
  while (const dirent* found = readdir(folder)) {
    SFileListEntry entry;
    entry.name = utf8ToUtf16(found->d_name);
    struct stat info;
    // A dangling link still belongs in the listing, as the link itself.
    if (stat(found->d_name, &info) == 0 || lstat(found->d_name, &info) == 0) {
      entry.isDirectory = S_ISDIR(info.st_mode);
      if (!entry.isDirectory) {
        entry.size = info.st_size > 0x7FFFFFFF ? 0x7FFFFFFFu : static_cast<u32>(info.st_size);
      }
    }
    entries.push_back(entry);
  }
  closedir(folder);
  // The array's own heap sort, so entries equal but for case keep the engine's order.
  entries.sort();
}

u32 CFileList::getFileCount() const { return entries.size(); }

const wchar* CFileList::getFileName(u32 index) const {
  if (index >= entries.size()) return nullptr;
  return entries[index].name.c_str();
}

const wchar* CFileList::getFullFileName(u32 index) {
  if (index >= entries.size()) return nullptr;
  SFileListEntry& entry = entries[index];
  if (entry.fullName.size() < entry.name.size()) {
    entry.fullName = path;
    // Only a folder that does not already end in a separator (the root does) needs one.
    if (!path.empty() && path[path.size() - 1] != u'/') entry.fullName += u"/";
    entry.fullName += entry.name;
  }
  return entry.fullName.c_str();
}

bool CFileList::isDirectory(u32 index) const {
  if (index >= entries.size()) return false;
  return entries[index].isDirectory;
}

IFileList* createFileList() { return new CFileList(); }

}  // namespace quarl::io
