// The pointer of the device's window. The frame step re-reads its position once per step so
// everyone reading it during that step sees the same point.
#pragma once

#include "engine/core/ReferenceCounted.h"

namespace quarl {

class ICursorControl : public virtual IReferenceCounted {
public:
  ~ICursorControl() override {}

  // Re-reads the pointer position from the system.
  virtual void updatePosition() = 0;
};

}  // namespace quarl
