// A file over a caller's fixed buffer.
#include "engine/platform/MemoryFile.h"

#include <cstring>

namespace quarl::io {

CMemoryFile::CMemoryFile(void* memory, s32 size, const stringw& fileName, bool deleteMemoryWhenDropped)
    : buffer(static_cast<u8*>(memory)),
      // A negative size would let the clamps below go wrong; it can only mean no bytes.
      size(size < 0 ? 0 : size),
      pos(0),
      fileName(fileName),
      deleteMemoryWhenDropped(deleteMemoryWhenDropped) {}

CMemoryFile::~CMemoryFile() {
  if (deleteMemoryWhenDropped) delete[] buffer;
}

s32 CMemoryFile::read(void* out, s32 sizeToRead) {
  if (sizeToRead > size - pos) sizeToRead = size - pos;
  if (sizeToRead < 1) return 0;
  std::memcpy(out, buffer + pos, static_cast<std::size_t>(sizeToRead));
  pos += sizeToRead;
  return sizeToRead;
}

// The buffer never grows: only what fits before its end is written.
s32 CMemoryFile::write(const void* in, s32 sizeToWrite) {
  if (sizeToWrite > size - pos) sizeToWrite = size - pos;
  if (sizeToWrite < 1) return 0;
  std::memcpy(buffer + pos, in, static_cast<std::size_t>(sizeToWrite));
  pos += sizeToWrite;
  return sizeToWrite;
}

bool CMemoryFile::seek(s32 finalPos, bool relativeMovement) {
  // Computed wide so that a large relative step cannot wrap into the buffer.
  const s64 target = relativeMovement ? static_cast<s64>(pos) + finalPos : static_cast<s64>(finalPos);
  if (target < 0 || target > size) return false;
  pos = static_cast<s32>(target);
  return true;
}

s32 CMemoryFile::getSize() const { return size; }

s32 CMemoryFile::getPos() const { return pos; }

const stringw& CMemoryFile::getFileName() const { return fileName; }

IReadFile* createMemoryReadFile(void* memory, s32 size, const stringw& fileName, bool deleteMemoryWhenDropped) {
  if (!memory) return nullptr;
  return new CMemoryFile(memory, size, fileName, deleteMemoryWhenDropped);
}

IWriteFile* createMemoryWriteFile(void* memory, s32 size, const stringw& fileName, bool deleteMemoryWhenDropped) {
  if (!memory) return nullptr;
  return new CMemoryFile(memory, size, fileName, deleteMemoryWhenDropped);
}

}  // namespace quarl::io
