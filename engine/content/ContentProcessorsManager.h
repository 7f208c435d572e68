// The registry of content processors, one per type code, made by the device with its drivers
// and services and kept for the device's life. It hears device events first (priority -1) and
// passes them to the processors that listen. Subsystems install a creator per type code; every
// manager built afterwards creates and registers those processors, so a subsystem above the
// content library (audio) adds its processors without this library knowing them.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/Types.h"

namespace quarl {
class IAudioDriver;
namespace io {
class IFileSystem;
}  // namespace io
namespace video {
class IVideoDriver;
}  // namespace video
namespace scene {
class CNodeFactory;
}  // namespace scene
}  // namespace quarl

namespace quarl::content {

// What a processor may be built with; any of them may be null.
struct SContentProcessorServices {
  video::IVideoDriver* videoDriver = nullptr;
  IAudioDriver* audioDriver = nullptr;
  io::IFileSystem* fileSystem = nullptr;
  scene::CNodeFactory* nodeFactory = nullptr;
};

// Returns a new processor with its creation reference, or null.
using ContentProcessorCreator = IContentProcessor* (*)(const SContentProcessorServices& services);

class IContentProcessorsManager : public IEventHandler {
public:
  ~IContentProcessorsManager() override {}

  // The first registered processor of the type, no new reference; null when none.
  virtual IContentProcessor* findProcessor(ContentType type) const = 0;
  // Appends and grabs the processor; a second processor for a type code is refused (the first
  // stays in charge). Null is ignored.
  virtual void registerProcessor(IContentProcessor* processor) = 0;
};

class CContentProcessorsManager : public IContentProcessorsManager {
  QUARL_DECLARE_EVENT_MAP()

public:
  // Takes a reference on the video driver, file system and node factory when not null (the
  // audio driver's class lives above this library: it is passed on to the processors, which
  // grab it themselves, and the device keeps it alive), then creates and registers the processors of
  // every installed creator: the engine's ten types in the order itex, atex, atxc, imag, snod,
  // font, prtc, pemt, isnd, sndp, then any other installed type in ascending code.
  CContentProcessorsManager(video::IVideoDriver* videoDriver, IAudioDriver* audioDriver, io::IFileSystem* fileSystem,
                            scene::CNodeFactory* nodeFactory);
  ~CContentProcessorsManager() override;

  CContentProcessorsManager(const CContentProcessorsManager&) = delete;
  CContentProcessorsManager& operator=(const CContentProcessorsManager&) = delete;

  IContentProcessor* findProcessor(ContentType type) const override;
  void registerProcessor(IContentProcessor* processor) override;

  // Every registered processor whose mask shares a bit with the event's category hears the
  // event, in registration order, whatever they answer; the answer is false.
  bool sendEventToChildren(u32 mode, IEvent* event) override;

  u32 getProcessorCount() const { return processors.size(); }
  // In registration order; null past the end.
  IContentProcessor* getProcessor(u32 index) const { return index < processors.size() ? processors[index] : nullptr; }

  // Null between a driver's removal (event 10) and its successor (event 11).
  video::IVideoDriver* getVideoDriver() const { return videoDriver; }
  IAudioDriver* getAudioDriver() const { return audioDriver; }
  io::IFileSystem* getFileSystem() const { return fileSystem; }
  scene::CNodeFactory* getNodeFactory() const { return nodeFactory; }

  // How managers built from now on make the processor of a type code; a null creator takes
  // the type out again. Replaces an earlier creator of the same code.
  static void installProcessor(ContentType type, ContentProcessorCreator creator);
  static ContentProcessorCreator getInstalledProcessor(ContentType type);

protected:
  virtual bool onParametersApplied(CEventDeviceParametersApplied* event);
  virtual bool onVideoDriverCreated(CEventVideoDriverCreated* event);

private:
  video::IVideoDriver* videoDriver;
  // Not grabbed (see the constructor).
  IAudioDriver* audioDriver;
  io::IFileSystem* fileSystem;
  scene::CNodeFactory* nodeFactory;
  array<IContentProcessor*> processors;
};

}  // namespace quarl::content
