// The recording driver reporting a real driver type, as after a switch to OpenGL: texture
// processors make no textures for a null driver.
#pragma once

#include "engine/video/VideoDriver.h"
#include "tests/support/RecordingVideoDriver.h"

namespace quarl::test {

class CRealTypeDriver : public CRecordingVideoDriver {
public:
  u32 getDriverType() const override { return video::EDT_OPENGL; }
};

}  // namespace quarl::test
