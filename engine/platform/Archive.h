// The two interfaces every archive kind implements: a loader that recognises one kind of
// archive by name or by content, and the archive it builds, which answers name lookups and
// opens its entries as read files. The file system mounts archives only through these.
#pragma once

#include "engine/core/ReadFile.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {

// One entry of an archive, shared by every kind so that callers of getFileInfo need not
// know which kind they hold. A kind fills what it has and leaves the rest zero or empty:
// packed archives have no folder part, method, flags or checksum, and their size is both
// the stored and the uncompressed size.
struct SVirtualFileEntry {
  // The name exactly as stored: no case folding, separators kept.
  stringw name;
  // The name up to and including its last '/'; empty when there is none or it comes first.
  stringw folder;
  // Absolute position of the entry's data in the archive file.
  u32 dataOffset = 0;
  // Bytes the entry occupies in the archive file.
  u32 storedSize = 0;
  // Bytes the entry gives once opened.
  u32 uncompressedSize = 0;
  // Zip compression method: 0 stored, 8 deflate.
  u16 method = 0;
  // Zip general-purpose flags.
  u16 flags = 0;
  // Kept as stored, never checked.
  u32 crc32 = 0;
};

// The archive: a name, a type name ("zip", "mount", "qca") and a list of entries.
class IVirtualFilesReader : public virtual IReferenceCounted {
public:
  virtual const stringw& getArchiveName() const = 0;
  virtual const stringw& getArchiveType() const = 0;
  virtual u32 getFileCount() const = 0;
  // A read file for the entry, owned by the caller; null for an index not below the count.
  virtual IReadFile* createAndOpenFile(u32 index) = 0;
  // findFile, then the open by index; null when absent.
  virtual IReadFile* createAndOpenFile(const stringw& fileName) = 0;
  // The entry's index, -1 when absent. Names match exactly, by each kind's own rule.
  virtual s32 findFile(const stringw& fileName) const = 0;
  // Read-only; null when the index is not below the count.
  virtual const SVirtualFileEntry* getFileInfo(u32 index) const = 0;
};

// Recognises one kind of archive. A loader keeps a plain pointer to the file system that
// created it, through which it opens archive files by path (so an archive may itself lie
// inside an earlier-mounted archive).
class IVirtualFilesLoader : public virtual IReferenceCounted {
public:
  // The caller positions the file at 0 before and after.
  virtual bool isALoadableFileFormat(IReadFile* file) const = 0;
  virtual bool isALoadableFileName(const stringw& path) const = 0;
  // A new archive over the file (grabbed by the archive), owned by the caller; null on
  // failure. The password is 8-bit text and may be null.
  virtual IVirtualFilesReader* createArchive(IReadFile* file, const char* password) = 0;
  // Opens the path through the file system, then as above; null on failure.
  virtual IVirtualFilesReader* createArchive(const stringw& path, const char* password) = 0;
};

}  // namespace quarl::io
