// How the device makes the objects of the subsystems above the platform (drivers, managers,
// the profile store) without depending on them: each owning subsystem installs a creator here,
// and the device makes nothing of a kind that has no creator. Also the hook through which the
// platform device lets getDevice make a device when none exists.
#pragma once

#include <type_traits>

#include "engine/core/EventHandler.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/DeviceAudioDriver.h"
#include "engine/platform/DeviceVideoDriver.h"

namespace quarl {

class CPropertyCollection;
class CQuarlDeviceStub;
class IAudioDriver;
class CSoundManager;
class CSoundLoaderRegistry;
namespace io {
class IFileSystem;
}  // namespace io
namespace video {
class IVideoDriver;
}  // namespace video
namespace content {
class CContentManager;
class CContentProcessorsManager;
class CProfileManager;
}  // namespace content
namespace scene {
class CSceneManager;
class CNodeFactory;
}  // namespace scene

// An object the device keeps: the typed pointer it hands out, the reference-counted base it
// drops it through and, for objects it registers, their handler part; for a video driver also
// the part the platform device calls. The platform sees only declarations of these classes,
// so it cannot convert between the views itself.
template <typename T>
struct DeviceObject {
  T* object = nullptr;
  IReferenceCounted* reference = nullptr;
  // Null for objects that are no event handlers.
  IEventHandler* handler = nullptr;
  // Null for objects that are no video drivers.
  IDeviceVideoDriver* platformView = nullptr;
  // Null for objects that are no audio drivers.
  IDeviceAudioDriver* audioView = nullptr;

  T* get() const { return object; }
  explicit operator bool() const { return object != nullptr; }
  // Drops the kept reference and forgets the object.
  void release() {
    IReferenceCounted* owned = reference;
    *this = DeviceObject();
    if (owned) owned->drop();
  }
};

// Called by an installer, where T is complete, to fill every view of a new object.
template <typename T>
DeviceObject<T> makeDeviceObject(T* object) {
  DeviceObject<T> made;
  if (!object) return made;
  made.object = object;
  made.reference = object;
  if constexpr (std::is_convertible_v<T*, IEventHandler*>) made.handler = object;
  if constexpr (std::is_convertible_v<T*, IDeviceVideoDriver*>) made.platformView = object;
  if constexpr (std::is_convertible_v<T*, IDeviceAudioDriver*>) made.audioView = object;
  return made;
}

// Creators return their object with one reference, which passes to the caller; a creator may
// fail and answer null. Installing a null creator takes the kind out again.
class DeviceFactories {
public:
  // Video driver types 0 null, 1 Direct3D 8, 2 Direct3D 9, 3 OpenGL, 4 and 5 OpenGL ES;
  // audio driver types 0 null, 1 OpenAL. Types from kMaxDriverTypes on cannot be installed.
  static constexpr u32 kMaxDriverTypes = 8;

  using VideoDriverCreator = DeviceObject<video::IVideoDriver> (*)(const SQuarlCreationParameters& parameters,
                                                                    io::IFileSystem* fileSystem);
  using AudioDriverCreator = DeviceObject<IAudioDriver> (*)(const SAudioDriverParameters& parameters,
                                                            io::IFileSystem* fileSystem,
                                                            CSoundLoaderRegistry* loaders);
  using ProfileManagerCreator = DeviceObject<content::CProfileManager> (*)(io::IFileSystem* fileSystem,
                                                                          CPropertyCollection* settings);
  using ProcessorsManagerCreator = DeviceObject<content::CContentProcessorsManager> (*)(
      video::IVideoDriver* videoDriver, IAudioDriver* audioDriver, io::IFileSystem* fileSystem,
      scene::CNodeFactory* nodeFactory);
  using SoundManagerCreator = DeviceObject<CSoundManager> (*)(IAudioDriver* audioDriver);
  // Objects the device hands out without keeping them: the caller owns the one reference.
  using ContentManagerCreator = content::CContentManager* (*)(video::IVideoDriver* videoDriver,
                                                              io::IFileSystem* fileSystem,
                                                              content::CContentProcessorsManager* processors);
  using SceneManagerCreator = scene::CSceneManager* (*)();
  // Makes the platform's device and makes it the current device (setDevice); null on failure.
  using PlatformDeviceCreator = CQuarlDeviceStub* (*)(const SQuarlCreationParameters& parameters);

  // False (nothing installed) for a type from kMaxDriverTypes on.
  static bool installVideoDriver(u32 driverType, VideoDriverCreator creator);
  static bool installAudioDriver(u32 audioDriverType, AudioDriverCreator creator);
  static void installProfileManager(ProfileManagerCreator creator);
  static void installProcessorsManager(ProcessorsManagerCreator creator);
  static void installSoundManager(SoundManagerCreator creator);
  static void installContentManager(ContentManagerCreator creator);
  static void installSceneManager(SceneManagerCreator creator);
  static void installPlatformDevice(PlatformDeviceCreator creator);

  static bool hasVideoDriver(u32 driverType);
  static bool hasAudioDriver(u32 audioDriverType);

  // Each answers an empty object (or null) when its kind has no creator.
  static DeviceObject<video::IVideoDriver> createVideoDriver(u32 driverType, const SQuarlCreationParameters& parameters,
                                                             io::IFileSystem* fileSystem);
  static DeviceObject<IAudioDriver> createAudioDriver(const SAudioDriverParameters& parameters,
                                                      io::IFileSystem* fileSystem, CSoundLoaderRegistry* loaders);
  static DeviceObject<content::CProfileManager> createProfileManager(io::IFileSystem* fileSystem,
                                                                    CPropertyCollection* settings);
  static DeviceObject<content::CContentProcessorsManager> createProcessorsManager(
      video::IVideoDriver* videoDriver, IAudioDriver* audioDriver, io::IFileSystem* fileSystem,
      scene::CNodeFactory* nodeFactory);
  static DeviceObject<CSoundManager> createSoundManager(IAudioDriver* audioDriver);
  static content::CContentManager* createContentManager(video::IVideoDriver* videoDriver, io::IFileSystem* fileSystem,
                                                       content::CContentProcessorsManager* processors);
  static scene::CSceneManager* createSceneManager();
  static CQuarlDeviceStub* createPlatformDevice(const SQuarlCreationParameters& parameters);
};

}  // namespace quarl
