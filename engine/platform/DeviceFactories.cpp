// The creator table. Plain function pointers with constant initialisation, so subsystems may
// install from their own static initialisers in any order.
#include "engine/platform/DeviceFactories.h"

namespace quarl {

namespace {

// One slot per driver type, indexed by the type number. An empty slot means no creator, and
// has*Driver then reports false. Installing into a slot replaces its creator, and installing null
// empties it again.
DeviceFactories::VideoDriverCreator videoDriverCreators[DeviceFactories::kMaxDriverTypes] = {};
DeviceFactories::AudioDriverCreator audioDriverCreators[DeviceFactories::kMaxDriverTypes] = {};
// A single creator per manager kind, so a later install replaces the earlier one.
DeviceFactories::ProfileManagerCreator profileManagerCreator = nullptr;
DeviceFactories::ProcessorsManagerCreator processorsManagerCreator = nullptr;
DeviceFactories::SoundManagerCreator soundManagerCreator = nullptr;
DeviceFactories::ContentManagerCreator contentManagerCreator = nullptr;
DeviceFactories::SceneManagerCreator sceneManagerCreator = nullptr;
DeviceFactories::PlatformDeviceCreator platformDeviceCreator = nullptr;

}  // namespace

// A type at or above kMaxDriverTypes is refused with false and leaves the table unchanged. For
// example, a type equal to kMaxDriverTypes would otherwise index one past the array.
bool DeviceFactories::installVideoDriver(u32 driverType, VideoDriverCreator creator) {
  if (driverType >= kMaxDriverTypes) return false;
  videoDriverCreators[driverType] = creator;
  return true;
}

bool DeviceFactories::installAudioDriver(u32 audioDriverType, AudioDriverCreator creator) {
  if (audioDriverType >= kMaxDriverTypes) return false;
  audioDriverCreators[audioDriverType] = creator;
  return true;
}

void DeviceFactories::installProfileManager(ProfileManagerCreator creator) { profileManagerCreator = creator; }

void DeviceFactories::installProcessorsManager(ProcessorsManagerCreator creator) {
  processorsManagerCreator = creator;
}

void DeviceFactories::installSoundManager(SoundManagerCreator creator) { soundManagerCreator = creator; }

void DeviceFactories::installContentManager(ContentManagerCreator creator) { contentManagerCreator = creator; }

void DeviceFactories::installSceneManager(SceneManagerCreator creator) { sceneManagerCreator = creator; }

void DeviceFactories::installPlatformDevice(PlatformDeviceCreator creator) { platformDeviceCreator = creator; }

// The bound check comes first, so an out-of-range type is never used as an index. A set slot
// converts to true.
bool DeviceFactories::hasVideoDriver(u32 driverType) {
  return driverType < kMaxDriverTypes && videoDriverCreators[driverType];
}

bool DeviceFactories::hasAudioDriver(u32 audioDriverType) {
  return audioDriverType < kMaxDriverTypes && audioDriverCreators[audioDriverType];
}

DeviceObject<video::IVideoDriver> DeviceFactories::createVideoDriver(u32 driverType,
                                                                    const SQuarlCreationParameters& parameters,
                                                                    io::IFileSystem* fileSystem) {
  // Going through hasVideoDriver turns an unknown or out-of-range type into an empty DeviceObject
  // instead of a call through a null slot.
  if (!hasVideoDriver(driverType)) return {};
  return videoDriverCreators[driverType](parameters, fileSystem);
}

DeviceObject<IAudioDriver> DeviceFactories::createAudioDriver(const SAudioDriverParameters& parameters,
                                                             io::IFileSystem* fileSystem,
                                                             CSoundLoaderRegistry* loaders) {
  // The driver type comes from the audio parameters themselves, so the same record both selects
  // the creator and is passed to it.
  if (!hasAudioDriver(parameters.audioDriverType)) return {};
  return audioDriverCreators[parameters.audioDriverType](parameters, fileSystem, loaders);
}

DeviceObject<content::CProfileManager> DeviceFactories::createProfileManager(io::IFileSystem* fileSystem,
                                                                           CPropertyCollection* settings) {
  // Each manager factory returns an empty result when its creator has not been installed, so a
  // program without that subsystem simply gets no manager.
  if (!profileManagerCreator) return {};
  return profileManagerCreator(fileSystem, settings);
}

DeviceObject<content::CContentProcessorsManager> DeviceFactories::createProcessorsManager(
    video::IVideoDriver* videoDriver, IAudioDriver* audioDriver, io::IFileSystem* fileSystem,
    scene::CNodeFactory* nodeFactory) {
  if (!processorsManagerCreator) return {};
  return processorsManagerCreator(videoDriver, audioDriver, fileSystem, nodeFactory);
}

DeviceObject<CSoundManager> DeviceFactories::createSoundManager(IAudioDriver* audioDriver) {
  if (!soundManagerCreator) return {};
  return soundManagerCreator(audioDriver);
}

content::CContentManager* DeviceFactories::createContentManager(video::IVideoDriver* videoDriver,
                                                               io::IFileSystem* fileSystem,
                                                               content::CContentProcessorsManager* processors) {
  // Unlike the factories above, the content and scene managers come back as plain pointers, null
  // when no creator is installed.
  if (!contentManagerCreator) return nullptr;
  return contentManagerCreator(videoDriver, fileSystem, processors);
}

scene::CSceneManager* DeviceFactories::createSceneManager() {
  if (!sceneManagerCreator) return nullptr;
  return sceneManagerCreator();
}

// Null when no platform device creator has been installed. Otherwise the parameters reach the
// creator unchanged.
CQuarlDeviceStub* DeviceFactories::createPlatformDevice(const SQuarlCreationParameters& parameters) {
  if (!platformDeviceCreator) return nullptr;
  return platformDeviceCreator(parameters);
}

}  // namespace quarl
