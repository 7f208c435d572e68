// A file over a caller's fixed buffer, readable and writable; it never grows.
#pragma once

#include "engine/core/ReadFile.h"
#include "engine/core/WriteFile.h"

namespace quarl::io {

// One object, both sides: position and buffer are shared by the two views.
class CMemoryFile : public IReadFile, public IWriteFile {
public:
  // With deleteMemoryWhenDropped the buffer must come from new u8[]; it is freed with delete[].
  CMemoryFile(void* memory, s32 size, const stringw& fileName, bool deleteMemoryWhenDropped);
  ~CMemoryFile() override;

  s32 read(void* buffer, s32 sizeToRead) override;
  s32 write(const void* buffer, s32 sizeToWrite) override;
  bool seek(s32 finalPos, bool relativeMovement = false) override;
  s32 getSize() const override;
  s32 getPos() const override;
  const stringw& getFileName() const override;

private:
  u8* buffer;
  s32 size;
  s32 pos;
  stringw fileName;
  bool deleteMemoryWhenDropped;
};

// Null when memory is null. The result holds one reference, owned by the caller.
IReadFile* createMemoryReadFile(void* memory, s32 size, const stringw& fileName, bool deleteMemoryWhenDropped);
IWriteFile* createMemoryWriteFile(void* memory, s32 size, const stringw& fileName, bool deleteMemoryWhenDropped);

}  // namespace quarl::io
