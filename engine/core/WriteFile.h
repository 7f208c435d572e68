// The one interface every writer writes through: a disk file, a caller's buffer or a
// memory file that grows.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {

// Virtual base so that a file implementing both the read and the write side keeps one count.
class IWriteFile : public virtual IReferenceCounted {
public:
  // Bytes actually written; fewer than asked means the file could not take them all.
  virtual s32 write(const void* buffer, s32 sizeToWrite) = 0;
  // Absolute, or added to the current position when relative; false leaves the position as it was.
  virtual bool seek(s32 finalPos, bool relativeMovement = false) = 0;
  virtual s32 getPos() const = 0;
  virtual const stringw& getFileName() const = 0;
};

}  // namespace quarl::io
