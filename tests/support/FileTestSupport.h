// Helpers for the file system and archive tests: UTF-16 names, whole-file reads, archive
// listings, a working-directory guard, a log capture and archives over bytes in memory.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ReadFile.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/platform/Archive.h"
#include "engine/platform/MemoryFile.h"

namespace quarl::io {
class IFileSystem;
}

namespace quarl::test {

stringw wide(const std::string& utf8);
// Every unit, NULs included.
std::string narrow(const stringw& text);

// The file from its position on; what could be read when reading fails.
std::string readAll(io::IReadFile* file);

// The archive's entry names in index order.
std::vector<std::string> listing(io::IVirtualFilesReader* archive);

// Puts the working directory back when the test leaves.
struct WorkingDirectoryGuard {
  std::string saved;
  WorkingDirectoryGuard();
  ~WorkingDirectoryGuard();
};

// Every line logged while it lives, with its level.
struct LogCapture {
  std::vector<std::pair<s32, std::string>> lines;
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  static void record(void* self, s32 level, const stringw& text);
  // Lines at the level.
  u32 count(s32 level) const;
  // Whether any line holds the text.
  bool contains(const std::string& text) const;
};

// Drops the object when the test leaves, whichever way.
template <typename T>
struct Dropper {
  T* object;
  explicit Dropper(T* o) : object(o) {}
  ~Dropper() {
    if (object) object->drop();
  }
  T* operator->() const { return object; }
  T* get() const { return object; }
};

// An archive read by a new loader from its own copy of exactly these bytes, so the sanitizer
// sees any read past them. Inline because the memory file lives in the platform library,
// which only the tests that use this link.
inline io::IVirtualFilesReader* openArchiveBytes(io::IVirtualFilesLoader* (*createLoader)(io::IFileSystem*),
                                                 const void* bytes, std::size_t size, const stringw& name,
                                                 const char* password) {
  u8* copy = new u8[size + 1];
  if (size) std::memcpy(copy, bytes, size);
  io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(size), name, true);
  io::IVirtualFilesLoader* loader = createLoader(nullptr);
  io::IVirtualFilesReader* archive = loader->createArchive(file, password);
  loader->drop();
  file->drop();
  return archive;
}

}  // namespace quarl::test
