// The portable file system. A platform's file system derives from it to replace the disk
// existence test and to compute the special folders when none has been set.
#pragma once

#include "engine/core/Array.h"
#include "engine/platform/FileSystem.h"

namespace quarl::io {

class CFileSystem : public IFileSystem {
public:
  // Creates the packed-archive, zip and folder loaders, in that order.
  explicit CFileSystem(IQuarlDevice* owner);
  // Drops every archive, then every loader.
  ~CFileSystem() override;

  CFileSystem(const CFileSystem&) = delete;
  CFileSystem& operator=(const CFileSystem&) = delete;

  bool existFile(const stringw& path, bool checkArchives) const override;
  bool removeFile(const stringw& path) override;
  bool renameFile(const stringw& oldPath, const stringw& newPath) override;
  stringw createUniqueFileName(const stringw& folder, const stringw& prefix) override;

  IReadFile* createAndOpenFile(const stringw& path) override;
  IReadFile* createMemoryReadFile(void* memory, s32 size, const stringw& fileName,
                                  bool deleteMemoryWhenDropped) override;
  IWriteFile* createVirtualFile(const stringw& fileName, s32 chunkSize) override;
  IWriteFile* createMemoryWriteFile(void* memory, s32 size, const stringw& fileName,
                                    bool deleteMemoryWhenDropped) override;
  IWriteFile* createAndWriteFile(const stringw& path, bool append = false) override;

  IVirtualFilesReader* addFileArchive(IReadFile* file, const char* password = nullptr) override;
  IVirtualFilesReader* addFileArchive(const stringw& path, const char* password = nullptr) override;
  void removeFileArchive(IVirtualFilesReader* archive) override;
  u32 getFileArchiveCount() const override;
  IVirtualFilesReader* getFileArchive(u32 index) const override;
  void addArchiveLoader(IVirtualFilesLoader* loader) override;

  IXMLReader* createXMLReader(IReadFile* file) override;
  IXMLReader* createXMLReader(const stringw& path) override;
  IXMLWriter* createXMLWriter(IWriteFile* file) override;
  IXMLWriter* createXMLWriter(const stringw& path) override;

  void setUserDataFolder(const stringw& path) override;
  stringw getUserDataFolder() override;
  void setCommonDataFolder(const stringw& path) override;
  stringw getCommonDataFolder() override;
  void setCacheFolder(const stringw& path) override;
  stringw getCacheFolder() override;

  IQuarlDevice* getOwner() const { return owner; }

protected:
  IQuarlDevice* owner;
  // One reference each, in the order added.
  array<IVirtualFilesLoader*> archiveLoaders;
  // One reference each, in mount order.
  array<IVirtualFilesReader*> archives;
  // Empty until set; a platform's getters compute them when empty.
  stringw userDataFolder;
  stringw commonDataFolder;
  stringw cacheFolder;

private:
  // Asks each loader in turn by content; the file is rewound before each question.
  IVirtualFilesReader* createArchiveByContent(IReadFile* file, const char* password);
};

}  // namespace quarl::io
