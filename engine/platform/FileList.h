// A snapshot listing of the working directory: names, sizes and folder flags, folders first,
// then names ignoring the case of A to Z.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {

class IFileList : public IReferenceCounted {
public:
  virtual u32 getFileCount() const = 0;
  // Null when the index is not below the count.
  virtual const wchar* getFileName(u32 index) const = 0;
  // The working directory joined with the name, built on first request; null for a bad index.
  virtual const wchar* getFullFileName(u32 index) = 0;
  // False for a bad index.
  virtual bool isDirectory(u32 index) const = 0;
};

class CFileList : public IFileList {
public:
  // Lists the working directory as it is now, "." and ".." included.
  CFileList();

  u32 getFileCount() const override;
  const wchar* getFileName(u32 index) const override;
  const wchar* getFullFileName(u32 index) override;
  bool isDirectory(u32 index) const override;

private:
  struct SFileListEntry {
    stringw name;
    stringw fullName;
    // Clamped to 0x7FFFFFFF: sizes are 32-bit signed everywhere else in the engine.
    u32 size = 0;
    bool isDirectory = false;

    // Folders first; then names with A to Z folded, a prefix before the longer name.
    bool operator<(const SFileListEntry& other) const;
  };

  stringw path;
  array<SFileListEntry> entries;
};

// The result holds one reference, owned by the caller.
IFileList* createFileList();

}  // namespace quarl::io
