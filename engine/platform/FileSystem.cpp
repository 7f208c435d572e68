// The portable file system: lookup order, mounting and the file factories.
#include "engine/platform/CFileSystem.h"

#include <unistd.h>

#include <cstdio>

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/FolderArchive.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/PackedArchive.h"
#include "engine/platform/Path.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "engine/platform/ZipArchive.h"

namespace quarl::io {

// owner is stored without taking a reference. Each loader is created holding this file system, and
// the order of the three calls is the order in which both mounting paths try them.
CFileSystem::CFileSystem(IQuarlDevice* owner) : owner(owner) {
  // Packed archives before zips before folders: "images" mounts as a folder and
  // "images.qca" as a packed archive.
  addArchiveLoader(createPackedArchiveLoader(this));
  addArchiveLoader(createZipArchiveLoader(this));
  addArchiveLoader(createFolderArchiveLoader(this));
}

CFileSystem::~CFileSystem() {
  // Each mounted archive and each loader is dropped once, releasing the references the lists took
  // over when they were added.
  for (u32 i = 0; i < archives.size(); ++i) archives[i]->drop();
  for (u32 i = 0; i < archiveLoaders.size(); ++i) archiveLoaders[i]->drop();
}

bool CFileSystem::existFile(const stringw& path, bool checkArchives) const {
  // Archives are searched first, a findFile result of -1 meaning absent. The disk is then tried
  // whatever checkArchives says, so an empty path can be found inside an archive but never on
  // disk.
  if (checkArchives) {
    for (u32 i = 0; i < archives.size(); ++i) {
      if (archives[i]->findFile(path) != -1) return true;
    }
  }
  if (path.empty()) return false;
  // Only an open for reading is tried, with none of the folder or size tests that CDiskReadFile
  // makes.
  std::FILE* file = std::fopen(toSystemPath(path).c_str(), "rb");
  if (!file) return false;
  std::fclose(file);
  return true;
}

bool CFileSystem::removeFile(const stringw& path) {
  // unlink, not remove(): a file, never a folder, as on the original platform.
  return !path.empty() && unlink(toSystemPath(path).c_str()) == 0;
}

bool CFileSystem::renameFile(const stringw& oldPath, const stringw& newPath) {
  // An empty old or new path fails before the system is called.
  if (oldPath.empty() || newPath.empty()) return false;
  return std::rename(toSystemPath(oldPath).c_str(), toSystemPath(newPath).c_str()) == 0;
}

stringw CFileSystem::createUniqueFileName(const stringw& folder, const stringw& prefix) {
  CMersenneTwister* random = EngineServices::get()->getRandom();
  stringw name;
  do {
    char digits[16];
    // The number is printed as six zero-padded digits: 42 gives prefix + "000042".
    std::snprintf(digits, sizeof(digits), "%06u", static_cast<unsigned>(random->nextUInt() % 999999u));
    name = prefix + digits;
  } while (existFile(folder + u"/" + name, false));
  return name;
}

IReadFile* CFileSystem::createAndOpenFile(const stringw& path) {
  // A loose file on disk wins over any archive that holds the same path. Archives are then asked
  // in mount order, and the first one that opens the file answers.
  if (IReadFile* file = createReadFile(path)) return file;
  for (u32 i = 0; i < archives.size(); ++i) {
    if (IReadFile* file = archives[i]->createAndOpenFile(path)) return file;
  }
  return nullptr;
}

IReadFile* CFileSystem::createMemoryReadFile(void* memory, s32 size, const stringw& fileName,
                                             bool deleteMemoryWhenDropped) {
  return io::createMemoryReadFile(memory, size, fileName, deleteMemoryWhenDropped);
}

IWriteFile* CFileSystem::createVirtualFile(const stringw& fileName, s32 chunkSize) {
  return new CVirtualFile(fileName, chunkSize);
}

IWriteFile* CFileSystem::createMemoryWriteFile(void* memory, s32 size, const stringw& fileName,
                                               bool deleteMemoryWhenDropped) {
  return io::createMemoryWriteFile(memory, size, fileName, deleteMemoryWhenDropped);
}

IWriteFile* CFileSystem::createAndWriteFile(const stringw& path, bool append) {
  return createWriteFile(path, append);
}

IVirtualFilesReader* CFileSystem::createArchiveByContent(IReadFile* file, const char* password) {
  for (u32 i = 0; i < archiveLoaders.size(); ++i) {
    IVirtualFilesLoader* loader = archiveLoaders[i];
    // Rewinds before the format test and again before creating, because the test reads from the
    // file. A loader that accepts the format but fails to create lets the next one try.
    file->seek(0);
    if (!loader->isALoadableFileFormat(file)) continue;
    file->seek(0);
    if (IVirtualFilesReader* archive = loader->createArchive(file, password)) return archive;
  }
  return nullptr;
}

IVirtualFilesReader* CFileSystem::addFileArchive(IReadFile* file, const char* password) {
  // The caller's file is not dropped here. The archive is appended and keeps the reference it was
  // created with.
  if (!file) return nullptr;
  IVirtualFilesReader* archive = createArchiveByContent(file, password);
  if (!archive) {
    CLogger::getInstance()->log(stringw(u"Could not create archive for: ") + file->getFileName(), ELL_ERROR);
    return nullptr;
  }
  archives.push_back(archive);
  return archive;
}

IVirtualFilesReader* CFileSystem::addFileArchive(const stringw& path, const char* password) {
  // Null for a folder. A file whose content its name's loader rejects is left to the content
  // step: "data.zip" holding a packed archive mounts as one instead of as an empty zip.
  IReadFile* file = createAndOpenFile(path);
  // The file opened above serves only the format tests. Each loader's createArchive gets the path
  // and opens what it needs itself.
  IVirtualFilesReader* archive = nullptr;
  // A loader whose name test passes may still fail (a folder name that is a file): the
  // others then get their turn.
  for (u32 i = 0; i < archiveLoaders.size() && !archive; ++i) {
    IVirtualFilesLoader* loader = archiveLoaders[i];
    if (!loader->isALoadableFileName(path)) continue;
    if (file) {
      // With no file, as for a folder, the name test alone decides.
      file->seek(0);
      if (!loader->isALoadableFileFormat(file)) continue;
    }
    archive = loader->createArchive(path, password);
  }
  // Reached only when the name pass made no archive. The content pass rewinds the same file for
  // every loader.
  if (!archive && file) archive = createArchiveByContent(file, password);
  // The local file reference is released whether or not mounting succeeded.
  if (file) file->drop();
  if (!archive) {
    CLogger::getInstance()->log(stringw(u"Could not create archive for: ") + path, ELL_ERROR);
    return nullptr;
  }
  archives.push_back(archive);
  return archive;
}

void CFileSystem::removeFileArchive(IVirtualFilesReader* archive) {
  // linear_search gives -1 for an archive not in the list. The erased entry is not dropped.
  const s32 index = archives.linear_search(archive);
  if (index >= 0) archives.erase(static_cast<u32>(index));
}

u32 CFileSystem::getFileArchiveCount() const { return archives.size(); }

IVirtualFilesReader* CFileSystem::getFileArchive(u32 index) const {
  return index < archives.size() ? archives[index] : nullptr;
}

void CFileSystem::addArchiveLoader(IVirtualFilesLoader* loader) {
  // A null loader is ignored.
  if (loader) archiveLoaders.push_back(loader);
}

IXMLReader* CFileSystem::createXMLReader(IReadFile* file) {
  if (!file) return nullptr;
  return io::createXMLReader(file);
}

IXMLReader* CFileSystem::createXMLReader(const stringw& path) {
  IReadFile* file = createAndOpenFile(path);
  if (!file) return nullptr;
  IXMLReader* reader = io::createXMLReader(file);
  // The local reference is dropped once the reader is made, and also when it could not be made.
  file->drop();
  return reader;
}

IXMLWriter* CFileSystem::createXMLWriter(IWriteFile* file) { return io::createXMLWriter(file); }

IXMLWriter* CFileSystem::createXMLWriter(const stringw& path) {
  // Opened without append, so an existing file is truncated. The local reference is dropped after
  // the writer is made.
  IWriteFile* file = createAndWriteFile(path, false);
  if (!file) return nullptr;
  IXMLWriter* writer = io::createXMLWriter(file);
  file->drop();
  return writer;
}

// The folders are stored as given, with no check that they exist.
void CFileSystem::setUserDataFolder(const stringw& path) { userDataFolder = path; }
stringw CFileSystem::getUserDataFolder() { return userDataFolder; }
void CFileSystem::setCommonDataFolder(const stringw& path) { commonDataFolder = path; }
stringw CFileSystem::getCommonDataFolder() { return commonDataFolder; }
void CFileSystem::setCacheFolder(const stringw& path) { cacheFolder = path; }
stringw CFileSystem::getCacheFolder() { return cacheFolder; }

IFileSystem* createFileSystem(IQuarlDevice* owner) { return new CFileSystem(owner); }

}  // namespace quarl::io
