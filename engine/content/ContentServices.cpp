// What this library installs: the device's creators of the content manager and the processors
// manager, and the processors of every kind it owns. Kinds of libraries above this one (sounds
// and sound packs) install theirs from there.
#include "engine/content/AtlasFontProcessors.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessors.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/ParticleProcessors.h"
#include "engine/platform/DeviceFactories.h"

namespace quarl::content {

namespace {

IContentProcessor* createImageTextureProcessor(const SContentProcessorServices& services) {
  return new CImageTextureProcessor(services.videoDriver);
}

IContentProcessor* createImageProcessor(const SContentProcessorServices&) { return new CImageProcessor(); }

IContentProcessor* createSceneNodeProcessor(const SContentProcessorServices& services) {
  return new CSceneNodeProcessor(services.fileSystem, services.nodeFactory);
}

DeviceObject<CContentProcessorsManager> createProcessorsManager(video::IVideoDriver* videoDriver,
                                                                IAudioDriver* audioDriver, io::IFileSystem* fileSystem,
                                                                scene::CNodeFactory* nodeFactory) {
  return makeDeviceObject(new CContentProcessorsManager(videoDriver, audioDriver, fileSystem, nodeFactory));
}

CContentManager* createContentManager(video::IVideoDriver* videoDriver, io::IFileSystem* fileSystem,
                                      CContentProcessorsManager* processors) {
  return new CContentManager(videoDriver, fileSystem, processors);
}

}  // namespace

void installContentServices() {
  CContentProcessorsManager::installProcessor(ContentTypes::ImageTexture, &createImageTextureProcessor);
  CContentProcessorsManager::installProcessor(ContentTypes::Image, &createImageProcessor);
  CContentProcessorsManager::installProcessor(ContentTypes::SceneNode, &createSceneNodeProcessor);
  installAtlasAndFontProcessors();
  installParticleServices();
  DeviceFactories::installProcessorsManager(&createProcessorsManager);
  DeviceFactories::installContentManager(&createContentManager);
}

}  // namespace quarl::content
