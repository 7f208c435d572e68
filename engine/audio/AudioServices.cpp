// Hooks the audio library into the layers below it, which cannot name its classes.
#include "engine/audio/AudioDriver.h"
#include "engine/audio/OpenALAudioDriver.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/audio/SoundManager.h"
#include "engine/audio/SoundProcessors.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/QuarlDeviceStub.h"

namespace quarl {

namespace {

// Each call makes a new registry; the engine services reach it through the creator installed
// below.
CSoundLoaderRegistry* createSoundLoaderRegistry() { return new CSoundLoaderRegistry; }

DeviceObject<IAudioDriver> makeNullAudioDriver(const SAudioDriverParameters& settings, io::IFileSystem* fileSystem,
                                               CSoundLoaderRegistry* loaders) {
  return makeDeviceObject<IAudioDriver>(new CNullAudioDriver(settings, fileSystem, loaders));
}

// createOpenALAudioDriver gives null when the device, context or update thread cannot be made, and
// that null is what gets passed to makeDeviceObject.
DeviceObject<IAudioDriver> makeOpenALAudioDriver(const SAudioDriverParameters& settings, io::IFileSystem* fileSystem,
                                                 CSoundLoaderRegistry* loaders) {
  return makeDeviceObject<IAudioDriver>(createOpenALAudioDriver(settings, fileSystem, loaders));
}

DeviceObject<CSoundManager> makeSoundManager(IAudioDriver* driver) {
  return makeDeviceObject(new CSoundManager(driver));
}

// The device is looked up on each call, so while getDevice gives null the caller gets null instead
// of a manager.
ISoundCuePlayer* locateSoundManager() {
  CQuarlDeviceStub* device = getDevice();
  return device ? device->getSoundManager() : nullptr;
}

}  // namespace

// Only installs creators and factories; no registry, driver or manager is made until one is asked
// for. The drivers go in under the type numbers 0 and 1 that the device selects by.
void installAudioServices() {
  EngineServices::installCreator<CSoundLoaderRegistry>(&createSoundLoaderRegistry);
  DeviceFactories::installAudioDriver(0, &makeNullAudioDriver);
  DeviceFactories::installAudioDriver(1, &makeOpenALAudioDriver);
  DeviceFactories::installSoundManager(&makeSoundManager);
  installSoundCuePlayerLocator(&locateSoundManager);
  content::installSoundProcessors();
}

}  // namespace quarl
