// The processor registry and its table of installed creators.
#include "engine/content/ContentProcessorsManager.h"

#include "engine/content/GrabIf_internal.h"
#include "engine/core/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/VideoDriver.h"

namespace quarl::content {

namespace {

// One slot per type code; uninstalling keeps the slot with a null creator.
struct InstalledProcessor {
  ContentType type;
  ContentProcessorCreator creator;
};

// Constant-initialised, so installers may run from any static initialiser. Ample for the
// engine's ten kinds and a game's own.
constexpr u32 kMaxInstalledProcessors = 32;
// Plain static arrays are zero-initialised before any dynamic initialiser runs, so an installer
// called from another static initialiser finds a valid empty table.
InstalledProcessor installed[kMaxInstalledProcessors] = {};
u32 installedCount = 0;

// The engine's kinds register in this order; other installed kinds follow by code.
constexpr ContentType kEngineOrder[] = {
    ContentTypes::ImageTexture,   ContentTypes::AtlasTexture,    ContentTypes::AtlasTextureCollection,
    ContentTypes::Image,          ContentTypes::SceneNode,       ContentTypes::Font,
    ContentTypes::ParticleSystem, ContentTypes::ParticleEmitter, ContentTypes::Sound,
    ContentTypes::SoundPack,
};

bool isEngineType(ContentType type) {
  for (ContentType engineType : kEngineOrder)
    if (engineType == type) return true;
  return false;
}

}  // namespace

void CContentProcessorsManager::installProcessor(ContentType type, ContentProcessorCreator creator) {
  // An existing code is replaced even by a null creator, and its slot stays occupied; the
  // constructor skips null creators.
  for (u32 i = 0; i < installedCount; ++i) {
    if (installed[i].type == type) {
      installed[i].creator = creator;
      return;
    }
  }
  // A new code with a null creator is not recorded; past 32 entries further codes are silently
  // ignored.
  if (!creator || installedCount == kMaxInstalledProcessors) return;
  installed[installedCount++] = {type, creator};
}

ContentProcessorCreator CContentProcessorsManager::getInstalledProcessor(ContentType type) {
  for (u32 i = 0; i < installedCount; ++i)
    if (installed[i].type == type) return installed[i].creator;
  return nullptr;
}

CContentProcessorsManager::CContentProcessorsManager(video::IVideoDriver* videoDriver, IAudioDriver* audioDriver,
                                                     io::IFileSystem* fileSystem, scene::CNodeFactory* nodeFactory)
    : videoDriver(videoDriver), audioDriver(audioDriver), fileSystem(fileSystem), nodeFactory(nodeFactory) {
  // The audio driver is deliberately not grabbed here.
  grabIf(videoDriver);
  grabIf(fileSystem);
  grabIf(nodeFactory);
  addEventMask(EventCategory::Device);

  const SContentProcessorServices services{videoDriver, audioDriver, fileSystem, nodeFactory};
  // registerProcessor grabs its own reference, so the creation reference is dropped right after; a
  // processor refused as a duplicate is left with nothing holding it.
  auto create = [&](ContentProcessorCreator creator) {
    if (!creator) return;
    IContentProcessor* processor = creator(services);
    if (!processor) return;
    registerProcessor(processor);
    processor->drop();
  };
  // Engine types without an installed creator get null here and are skipped.
  for (ContentType type : kEngineOrder) create(getInstalledProcessor(type));

  // Other kinds in ascending code, whatever order they were installed in.
  u32 previous = 0;
  bool any = false;
  // Each pass picks the smallest remaining code above the previous one. For installed non-engine
  // codes 30, 10 and 20, the passes pick 10, 20 and 30; the fourth pass finds none and stops. The
  // flag lets the first pass accept code 0.
  for (;;) {
    const InstalledProcessor* next = nullptr;
    for (u32 i = 0; i < installedCount; ++i) {
      const InstalledProcessor& entry = installed[i];
      if (!entry.creator || isEngineType(entry.type) || (any && entry.type <= previous)) continue;
      if (!next || entry.type < next->type) next = &entry;
    }
    if (!next) break;
    create(next->creator);
    previous = next->type;
    any = true;
  }
}

CContentProcessorsManager::~CContentProcessorsManager() {
  // The processors go first, then the services the manager grabbed.
  for (IContentProcessor* processor : processors) processor->drop();
  processors.clear();
  dropAndNull(videoDriver);
  dropAndNull(fileSystem);
  dropAndNull(nodeFactory);
}

// The manager itself follows only the video driver; sendEventToChildren passes every device event
// on to the processors.
QUARL_BEGIN_EVENT_MAP(CContentProcessorsManager, IEventHandler)
QUARL_EVENT_ENTRY(CEventDeviceParametersApplied, onParametersApplied)
QUARL_EVENT_ENTRY(CEventVideoDriverCreated, onVideoDriverCreated)
QUARL_END_EVENT_MAP()

IContentProcessor* CContentProcessorsManager::findProcessor(ContentType type) const {
  // Linear and first-match; registerProcessor keeps the type codes unique.
  for (IContentProcessor* processor : processors)
    if (processor->getContentType() == type) return processor;
  return nullptr;
}

void CContentProcessorsManager::registerProcessor(IContentProcessor* processor) {
  if (!processor) return;
  // A refused processor is logged and not grabbed, so the caller's reference is unchanged.
  if (findProcessor(processor->getContentType())) {
    stringc text("CContentProcessorsManager: ");
    text += "IContentProcessor for the type #";
    text += stringc(processor->getContentType());
    text += " is already present";
    CLogger::getInstance()->logTrace(text, 2);
    return;
  }
  processor->grab();
  processors.push_back(processor);
}

bool CContentProcessorsManager::sendEventToChildren(u32, IEvent* event) {
  for (u32 i = 0; i < processors.size(); ++i)
    if (processors[i]->acceptsEvent(event)) processors[i]->onEvent(event);
  return false;
}

bool CContentProcessorsManager::onParametersApplied(CEventDeviceParametersApplied*) {
  dropAndNull(videoDriver);
  return false;
}

bool CContentProcessorsManager::onVideoDriverCreated(CEventVideoDriverCreated* event) {
  video::IVideoDriver* created = event->getVideoDriver();
  // Grabbing before dropping keeps the driver alive when the created one is the driver already
  // held.
  grabIf(created);
  dropAndNull(videoDriver);
  videoDriver = created;
  return false;
}

}  // namespace quarl::content
