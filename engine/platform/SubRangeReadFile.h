// A read-only view of a byte range of another read file, as archives hand out their
// stored entries. Every read positions the parent itself, so views may share a parent.
#pragma once

#include "engine/core/ReadFile.h"

namespace quarl::io {

class CSubRangeReadFile : public IReadFile {
public:
  // Grabs the parent for the view's lifetime. With a null parent the view is empty.
  CSubRangeReadFile(IReadFile* parent, s32 start, s32 size, const stringw& fileName);
  ~CSubRangeReadFile() override;

  s32 read(void* buffer, s32 sizeToRead) override;
  // Clamps to the range instead of refusing; always true.
  bool seek(s32 finalPos, bool relativeMovement = false) override;
  s32 getSize() const override;
  s32 getPos() const override;
  const stringw& getFileName() const override;

private:
  stringw fileName;
  s32 start;
  s32 end;
  s32 pos;  // relative to start
  IReadFile* parent;
};

// The result holds one reference, owned by the caller.
IReadFile* createSubRangeReadFile(const stringw& fileName, IReadFile* parent, s32 start, s32 size);

}  // namespace quarl::io
