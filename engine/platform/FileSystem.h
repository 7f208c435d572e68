// The single door through which the engine and the game open, create and name files: the
// disk first, then the mounted archives in mount order; memory and disk write files; XML
// readers and writers; and the three special folders.
#pragma once

#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/ReadFile.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/WriteFile.h"
#include "engine/platform/Archive.h"

namespace quarl {
class IQuarlDevice;
}  // namespace quarl

namespace quarl::io {

// Paths are used exactly as given: no case folding and no separator conversion on lookup
// (only the disk itself takes '\' as '/'). Files come back with one reference for the caller.
class IFileSystem : public virtual IReferenceCounted {
public:
  // With checkArchives, true when any mounted archive finds the path; otherwise true when
  // the path opens on the disk for reading (folders included).
  virtual bool existFile(const stringw& path, bool checkArchives) const = 0;
  virtual bool removeFile(const stringw& path) = 0;
  // Replaces an existing file of the new name, as POSIX rename does.
  virtual bool renameFile(const stringw& oldPath, const stringw& newPath) = 0;
  // prefix + six random digits, not present in folder at the time of the call. The result
  // is the name alone, without the folder.
  virtual stringw createUniqueFileName(const stringw& folder, const stringw& prefix) = 0;

  // The disk first, then each mounted archive in mount order; null when nobody has it.
  virtual IReadFile* createAndOpenFile(const stringw& path) = 0;
  // Null when memory is null. With deleteMemoryWhenDropped the memory must come from new u8[].
  virtual IReadFile* createMemoryReadFile(void* memory, s32 size, const stringw& fileName,
                                          bool deleteMemoryWhenDropped) = 0;
  virtual IWriteFile* createVirtualFile(const stringw& fileName, s32 chunkSize) = 0;
  virtual IWriteFile* createMemoryWriteFile(void* memory, s32 size, const stringw& fileName,
                                            bool deleteMemoryWhenDropped) = 0;
  // Null when the path cannot be opened for writing.
  virtual IWriteFile* createAndWriteFile(const stringw& path, bool append = false) = 0;

  // Mounts by content only; the caller keeps its file. The archive belongs to the file
  // system's list: the pointer returned is not an extra reference. Null, logged, when no
  // loader accepts the file.
  virtual IVirtualFilesReader* addFileArchive(IReadFile* file, const char* password = nullptr) = 0;
  // Mounts by name, then by content; otherwise as above.
  virtual IVirtualFilesReader* addFileArchive(const stringw& path, const char* password = nullptr) = 0;
  // Takes the archive out of the list without dropping it: the list's reference passes to
  // the caller. Nothing happens for an archive that is not mounted.
  virtual void removeFileArchive(IVirtualFilesReader* archive) = 0;
  virtual u32 getFileArchiveCount() const = 0;
  // Not grabbed; null when the index is not below the count.
  virtual IVirtualFilesReader* getFileArchive(u32 index) const = 0;
  // Appended after the loaders already there; the file system takes over the caller's reference.
  virtual void addArchiveLoader(IVirtualFilesLoader* loader) = 0;

  // Null for a null file.
  virtual IXMLReader* createXMLReader(IReadFile* file) = 0;
  // Null when the path cannot be opened.
  virtual IXMLReader* createXMLReader(const stringw& path) = 0;
  // The writer grabs the file; a null file gives a writer that writes nothing.
  virtual IXMLWriter* createXMLWriter(IWriteFile* file) = 0;
  // Creates or truncates the file; null when it cannot be opened.
  virtual IXMLWriter* createXMLWriter(const stringw& path) = 0;

  virtual void setUserDataFolder(const stringw& path) = 0;
  virtual stringw getUserDataFolder() = 0;
  virtual void setCommonDataFolder(const stringw& path) = 0;
  virtual stringw getCommonDataFolder() = 0;
  virtual void setCacheFolder(const stringw& path) = 0;
  virtual stringw getCacheFolder() = 0;
};

// A file system with the packed-archive, zip and folder loaders, in that order. The owner
// is kept as a plain pointer and may be null. The result holds one reference.
IFileSystem* createFileSystem(IQuarlDevice* owner);

}  // namespace quarl::io
