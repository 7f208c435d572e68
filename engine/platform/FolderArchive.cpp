// Folder archives. A lookup never leaves the mounted folder: names that are absolute or
// hold a ".." segment are refused, since names may come from data the engine did not write.
#include "engine/platform/FolderArchive.h"

#include <sys/stat.h>

#include "engine/core/Logger.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/FileRules_internal.h"
#include "engine/platform/Path.h"

namespace quarl::io {

namespace {

// Absolute names and ".." segments would reach outside the folder.
bool staysInsideFolder(const stringw& name) {
  if (!name.empty() && isSeparator(name[0])) return false;
  u32 segmentStart = 0;
  for (u32 i = 0; i <= name.size(); ++i) {
    if (i < name.size() && !isSeparator(name[i])) continue;
    if (i - segmentStart == 2 && name[segmentStart] == u'.' && name[segmentStart + 1] == u'.') return false;
    segmentStart = i + 1;
  }
  return true;
}

// A disk file that reports the name it was asked for rather than its full path.
class CMountReadFile : public CDiskReadFile {
public:
  CMountReadFile(const stringw& fullPath, const stringw& requestedName)
      : CDiskReadFile(fullPath), requestedName(requestedName) {}

  const stringw& getFileName() const override { return requestedName; }

private:
  stringw requestedName;
};

class CVirtualFilesReaderMount : public IVirtualFilesReader {
public:
  // folderPath is absolute, with '/' separators and a trailing '/'.
  explicit CVirtualFilesReaderMount(const stringw& folderPath) : folderPath(folderPath), typeName(u"mount") {}

  const stringw& getArchiveName() const override { return folderPath; }
  const stringw& getArchiveType() const override { return typeName; }
  // The folder is never listed: every lookup goes to the disk.
  u32 getFileCount() const override { return 0; }
  IReadFile* createAndOpenFile(u32) override { return nullptr; }
  const SVirtualFileEntry* getFileInfo(u32) const override { return nullptr; }

  IReadFile* createAndOpenFile(const stringw& fileName) override { return openInFolder(fileName); }

  // A presence flag (1), not an index usable with the index operations.
  s32 findFile(const stringw& fileName) const override {
    IReadFile* file = openInFolder(fileName);
    if (!file) return -1;
    file->drop();
    return 1;
  }

private:
  IReadFile* openInFolder(const stringw& fileName) const {
    if (!staysInsideFolder(fileName)) {
      CLogger::getInstance()->log(stringw(u"Refused a file name outside the mounted folder: ") + fileName,
                                  ELL_WARNING);
      return nullptr;
    }
    CMountReadFile* file = new CMountReadFile(folderPath + fileName, fileName);
    if (file->isOpen()) return file;
    file->drop();
    return nullptr;
  }

  stringw folderPath;
  stringw typeName;
};

class CVirtualFilesLoaderMount : public IVirtualFilesLoader {
public:
  explicit CVirtualFilesLoaderMount(IFileSystem* fileSystem) : fileSystem(fileSystem) {}

  bool isALoadableFileFormat(IReadFile*) const override { return false; }
  bool isALoadableFileName(const stringw& path) const override { return getFileExtension(path).empty(); }
  IVirtualFilesReader* createArchive(IReadFile*, const char*) override { return nullptr; }

  // The folder is tested with stat, so mounting leaves the working directory alone.
  IVirtualFilesReader* createArchive(const stringw& path, const char*) override {
    stringw absolute = getAbsolutePath(path);
    if (absolute.empty()) return nullptr;
    struct stat info;
    if (stat(toSystemPath(absolute).c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return nullptr;
    if (absolute[absolute.size() - 1] != u'/') absolute += u"/";
    return new CVirtualFilesReaderMount(absolute);
  }

private:
  // Kept for symmetry with the other loaders; folders are never opened through it.
  [[maybe_unused]] IFileSystem* fileSystem;
};

}  // namespace

IVirtualFilesLoader* createFolderArchiveLoader(IFileSystem* fileSystem) {
  return new CVirtualFilesLoaderMount(fileSystem);
}

}  // namespace quarl::io
