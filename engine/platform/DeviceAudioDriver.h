// The part of an audio driver the platform device calls. The device sits below the audio
// library and cannot see IAudioDriver, so every audio driver is also this small interface.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace quarl {

class IDeviceAudioDriver : public virtual IReferenceCounted {
public:
  ~IDeviceAudioDriver() override {}

  // What the device logs after "Using audio: ".
  virtual stringc getInfoText() = 0;
};

}  // namespace quarl
