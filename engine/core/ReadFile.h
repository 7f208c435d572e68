// The one interface every loader reads through, whether the bytes come from the disk,
// an archive entry, a byte range of another file or memory.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {

// Virtual base so that a file implementing both the read and the write side keeps one count.
class IReadFile : public virtual IReferenceCounted {
public:
  // Bytes actually read; 0 for a count below 1 or at the end.
  virtual s32 read(void* buffer, s32 sizeToRead) = 0;
  // Absolute, or added to the current position when relative; false leaves the position as it was.
  virtual bool seek(s32 finalPos, bool relativeMovement = false) = 0;
  virtual s32 getSize() const = 0;
  virtual s32 getPos() const = 0;
  virtual const stringw& getFileName() const = 0;
};

}  // namespace quarl::io
