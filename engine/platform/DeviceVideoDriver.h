// The part of a video driver the platform device calls. The device sits below the video layer and
// cannot see IVideoDriver, so every driver is also this small interface, through which the device
// asks for the screen, passes resizes on and drops its reference.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {

class IDeviceVideoDriver : public virtual IReferenceCounted {
public:
  ~IDeviceVideoDriver() override {}

  // 0 null, 1 Direct3D 8, 2 Direct3D 9, 3 OpenGL: the values of the creation parameters.
  virtual u32 getDriverType() const = 0;
  virtual dimension2d<u32> getScreenSize() const = 0;
  // The colour depth the driver was created with.
  virtual s32 getBitsPerPixel() const = 0;
  // The new client-area size of the window.
  virtual void onResize(const dimension2d<u32>& size) = 0;
};

}  // namespace quarl
