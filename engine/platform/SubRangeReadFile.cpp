// A read-only view of a byte range of another read file.
#include "engine/platform/SubRangeReadFile.h"

#include "engine/platform/FileRules_internal.h"

namespace quarl::io {

CSubRangeReadFile::CSubRangeReadFile(IReadFile* parent, s32 start, s32 size, const stringw& fileName)
    : fileName(fileName), start(0), end(0), pos(0), parent(parent) {
  if (parent) {
    parent->grab();
    // Ranges come from archive headers: a negative or overflowing one must not reach the parent.
    this->start = start < 0 ? 0 : start;
    const s64 last = static_cast<s64>(this->start) + (size < 0 ? 0 : size);
    end = static_cast<s32>(last > maxFileSize ? maxFileSize : last);
  }
}

CSubRangeReadFile::~CSubRangeReadFile() { dropAndNull(parent); }

s32 CSubRangeReadFile::read(void* buffer, s32 sizeToRead) {
  if (!parent) return 0;
  const s64 absolute = static_cast<s64>(start) + pos;
  s64 last = absolute + sizeToRead;
  if (last > end) last = end;
  const s64 count = last - absolute;
  if (count < 0) return 0;
  // Other views may have moved the shared parent; without our position nothing is read.
  if (!parent->seek(static_cast<s32>(absolute), false)) return 0;
  const s32 got = parent->read(buffer, static_cast<s32>(count));
  if (got < 1) return 0;
  pos += got;
  return got;
}

bool CSubRangeReadFile::seek(s32 finalPos, bool relativeMovement) {
  s64 target = relativeMovement ? static_cast<s64>(pos) + finalPos : static_cast<s64>(finalPos);
  if (target < 0) target = 0;
  if (target > end - start) target = end - start;
  pos = static_cast<s32>(target);
  return true;
}

s32 CSubRangeReadFile::getSize() const { return end - start; }

s32 CSubRangeReadFile::getPos() const { return pos; }

const stringw& CSubRangeReadFile::getFileName() const { return fileName; }

IReadFile* createSubRangeReadFile(const stringw& fileName, IReadFile* parent, s32 start, s32 size) {
  return new CSubRangeReadFile(parent, start, size, fileName);
}

}  // namespace quarl::io
