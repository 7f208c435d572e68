// A memory file that grows by whole chunks, written through its write side and read back
// through its read side (the profile store builds documents in one before saving them).
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReadFile.h"
#include "engine/core/WriteFile.h"

namespace quarl::io {

// One object, both sides: they share one position.
class CVirtualFile : public IReadFile, public IWriteFile {
public:
  CVirtualFile(const stringw& fileName, s32 chunkSize);
  ~CVirtualFile() override;

  s32 read(void* buffer, s32 sizeToRead) override;
  s32 write(const void* buffer, s32 sizeToWrite) override;
  // Refused below 0 or beyond the size.
  bool seek(s32 finalPos, bool relativeMovement = false) override;
  s32 getSize() const override;
  s32 getPos() const override;
  const stringw& getFileName() const override;

  // Chunks allocated so far; once written, there is always one beyond the last byte.
  u32 getChunkCount() const { return chunks.size(); }

private:
  array<u8*> chunks;
  s32 chunkSize;
  s32 size;  // the highest position ever written
  s32 pos;
  stringw fileName;
};

}  // namespace quarl::io
