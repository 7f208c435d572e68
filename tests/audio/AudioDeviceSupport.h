// A platform device holding a given audio driver, made current for the test's lifetime, and a
// handler that counts the sound events the device dispatches.
#pragma once

#include "engine/audio/AudioDriver.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/QuarlDeviceStub.h"

namespace quarl::test {

class AudioTestDevice : public CQuarlDeviceStub {
public:
  // Takes over the driver's reference.
  explicit AudioTestDevice(IAudioDriver* driver) : CQuarlDeviceStub(SQuarlCreationParameters()) {
    audioDriver = makeDeviceObject(driver);
    setDevice(this);
  }
  ~AudioTestDevice() override { setDevice(nullptr); }
};

class SoundEventCounter : public IEventHandler {
public:
  SoundEventCounter() { addEventMask(EventCategory::Sound); }
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventSoundFinished) ++finished;
    return false;
  }
  int finished = 0;
};

}  // namespace quarl::test
