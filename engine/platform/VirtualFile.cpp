// A memory file growing by whole chunks; data already written never moves.
#include "engine/platform/VirtualFile.h"

#include <cassert>
#include <cstring>
#include <new>

#include "engine/core/Logger.h"
#include "engine/platform/FileRules_internal.h"

namespace quarl::io {

CVirtualFile::CVirtualFile(const stringw& fileName, s32 chunkSize)
    : chunkSize(chunkSize), size(0), pos(0), fileName(fileName) {
  assert(chunkSize > 0);
  // Chunk arithmetic divides by the size; a misuse must not turn into a division by zero.
  if (this->chunkSize < 1) this->chunkSize = 1;
}

CVirtualFile::~CVirtualFile() {
  for (u32 i = 0; i < chunks.size(); ++i) delete[] chunks[i];
}

s32 CVirtualFile::write(const void* data, s32 sizeToWrite) {
  if (sizeToWrite < 1) return 0;
  const s64 endPos = static_cast<s64>(pos) + sizeToWrite;
  // Sizes are 32-bit: a write that would end beyond that limit is refused whole.
  if (endPos > maxFileSize) return 0;

  // Keep at least one chunk beyond the last written byte.
  const s64 chunkCount = chunks.size();
  if (endPos >= static_cast<s64>(chunkSize) * chunkCount) {
    const s64 toAdd = endPos / chunkSize - chunkCount + 1;
    for (s64 i = 0; i < toAdd; ++i) {
      u8* chunk = new (std::nothrow) u8[static_cast<std::size_t>(chunkSize)];
      if (!chunk) {
        CLogger::getInstance()->log(stringw("Not enough memory for write data in virtualFile ") + fileName, ELL_ERROR);
        return 0;
      }
      chunks.push_back(chunk);
    }
  }

  const u8* in = static_cast<const u8*>(data);
  s32 left = sizeToWrite;
  while (left > 0) {
    const s32 offset = pos % chunkSize;
    s32 n = chunkSize - offset;
    if (n > left) n = left;
    std::memcpy(chunks[static_cast<u32>(pos / chunkSize)] + offset, in, static_cast<std::size_t>(n));
    in += n;
    pos += n;
    left -= n;
  }
  if (pos > size) size = pos;
  return sizeToWrite;
}

s32 CVirtualFile::read(void* buffer, s32 sizeToRead) {
  if (sizeToRead > size - pos) sizeToRead = size - pos;
  if (sizeToRead < 1) return 0;

  u8* out = static_cast<u8*>(buffer);
  s32 left = sizeToRead;
  while (left > 0) {
    const s32 offset = pos % chunkSize;
    s32 n = chunkSize - offset;
    if (n > left) n = left;
    std::memcpy(out, chunks[static_cast<u32>(pos / chunkSize)] + offset, static_cast<std::size_t>(n));
    out += n;
    pos += n;
    left -= n;
  }
  return sizeToRead;
}

bool CVirtualFile::seek(s32 finalPos, bool relativeMovement) {
  const s64 target = relativeMovement ? static_cast<s64>(pos) + finalPos : static_cast<s64>(finalPos);
  if (target < 0 || target > size) return false;
  pos = static_cast<s32>(target);
  return true;
}

s32 CVirtualFile::getSize() const { return size; }

s32 CVirtualFile::getPos() const { return pos; }

const stringw& CVirtualFile::getFileName() const { return fileName; }

}  // namespace quarl::io
