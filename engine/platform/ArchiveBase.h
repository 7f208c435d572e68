// What the archive kinds that read one archive file have in common: the reader's entry list,
// sorted by name for lookups, and the loader's open-by-path.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/OsUtils.h"
#include "engine/platform/Archive.h"

namespace quarl::io {

class IFileSystem;

// Logs the text followed by the name as an error.
void logArchiveError(const char* text, const stringw& name);

// An archive over one file, which it grabs. A kind fills `entries` in its constructor and then
// calls sortEntries(); lookups rely on that order.
class CFileArchiveReader : public IVirtualFilesReader {
public:
  ~CFileArchiveReader() override;

  CFileArchiveReader(const CFileArchiveReader&) = delete;
  CFileArchiveReader& operator=(const CFileArchiveReader&) = delete;

  const stringw& getArchiveName() const override { return archiveName; }
  const stringw& getArchiveType() const override { return typeName; }
  u32 getFileCount() const override { return entries.size(); }
  using IVirtualFilesReader::createAndOpenFile;
  IReadFile* createAndOpenFile(const stringw& fileName) override;
  s32 findFile(const stringw& fileName) const override;
  const SVirtualFileEntry* getFileInfo(u32 index) const override;

protected:
  // The archive's name is the file's, with '/' for every '\'. A null file gives an empty archive.
  CFileArchiveReader(IReadFile* archiveFile, const stringw& typeName);

  // Stable, so that among entries of one name the first one read is found.
  void sortEntries();

  IReadFile* file;
  array<SVirtualFileEntry> entries;
  stringw archiveName;

private:
  stringw typeName;
};

// A loader whose archives are files: an archive by path is the file the file system opens
// there, read by the kind's readArchive.
class CFileArchiveLoader : public IVirtualFilesLoader {
public:
  IVirtualFilesReader* createArchive(IReadFile* file, const char* password) override;
  IVirtualFilesReader* createArchive(const stringw& path, const char* password) override;

protected:
  // The file system may be null: archives are then made only from open files.
  explicit CFileArchiveLoader(IFileSystem* fileSystem) : fileSystem(fileSystem) {}

  // A new archive over the file, which is open and positioned at 0.
  virtual IVirtualFilesReader* readArchive(IReadFile* file, const char* password) = 0;

private:
  IFileSystem* fileSystem;
};

}  // namespace quarl::io
