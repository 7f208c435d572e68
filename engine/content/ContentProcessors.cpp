// The processors of images, image textures and scene files.
#include "engine/content/ContentProcessors.h"

#include "engine/content/ContentCache.h"
#include "engine/content/ContentManager.h"
#include "engine/content/GrabIf_internal.h"
#include "engine/content/ImageTexture.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "engine/video/ImagePNG.h"
#include "engine/video/VideoDriver.h"

namespace quarl::content {

namespace {

video::CImage* asImage(IContentObject* object) {
  if (!object || object->getContentType() != ContentTypes::Image) return nullptr;
  return static_cast<video::CImage*>(object);
}

// The driver's texture of the image, whose reference (one the manager handed out) is dropped. A
// texture that let its image go holds the pixels itself: an image that nobody but the cache holds
// then leaves the cache at once rather than at the next collection, so a batch of pages never has
// every page decoded and uploaded at the same time.
video::ITexture* textureOf(video::IVideoDriver* driver, CContentManager* manager, video::CImage* image) {
  video::ITexture* texture = driver->createTextureFromImage(image);
  if (manager && texture && !texture->getImage() && image->getReferenceCount() == 2) manager->removeFromCache(image);
  image->drop();
  return texture;
}

}  // namespace

// --- images ---

IContentObject* CImageProcessor::load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) {
  video::CImageIORegistry* registry = EngineServices::get()->getImageIORegistry();
  video::CImage* image = registry ? registry->createImageFromFile(file, manager, key) : nullptr;
  if (!image) {
    stringw text(u"Can't load image: ");
    text += file->getFileName();
    CLogger::getInstance()->log(text, 2);
    return nullptr;
  }
  return image;
}

bool CImageProcessor::openImageRows(io::IReadFile* file, std::unique_ptr<video::IImageRowReader>& rows) {
  rows.reset();
  video::CImageIORegistry* registry = EngineServices::get()->getImageIORegistry();
  if (!registry || !file) return false;
  // The loader load would try first: the first that takes the extension, else the first that
  // knows the bytes.
  stringw extension = video::getImageFileExtension(file->getFileName());
  extension.toLower();
  const s32 start = file->getPos();
  video::IImageLoader* first = nullptr;
  for (u32 i = 0; i < registry->getLoaderCount() && !first; ++i)
    if (registry->getLoader(i)->acceptsExtension(extension)) first = registry->getLoader(i);
  for (u32 i = 0; i < registry->getLoaderCount() && !first; ++i) {
    file->seek(start);
    if (registry->getLoader(i)->acceptsContent(file)) first = registry->getLoader(i);
  }
  // A file named .png that holds something else goes to load, which looks at its bytes.
  bool png = dynamic_cast<video::CImageLoaderPNG*>(first) != nullptr;
  if (png) {
    file->seek(start);
    png = first->acceptsContent(file);
  }
  file->seek(start);
  if (!png) return false;
  rows = video::openPNGRows(file);
  if (!rows) CLogger::getInstance()->log(stringw(u"Can't load image: ") + file->getFileName(), 2);
  return true;
}

bool CImageProcessor::save(CContentManager*, IContentObject* object, io::IWriteFile* file, void* parameter) {
  video::CImage* image = asImage(object);
  video::CImageIORegistry* registry = EngineServices::get()->getImageIORegistry();
  if (!image || !registry) return false;
  const u32 quality = parameter ? *static_cast<const u32*>(parameter) : 100;
  return registry->writeImageToFile(image, file, quality);
}

bool saveImage(CContentManager* manager, video::CImage* image, const stringw& path, u32 quality) {
  if (!manager || !image) return false;
  return manager->saveContent(ContentTypes::Image, image, path, &quality);
}

// --- image textures ---

CImageTextureProcessor::CImageTextureProcessor(video::IVideoDriver* videoDriver)
    : CVideoContentProcessor(videoDriver) {}

IContentObject* CImageTextureProcessor::load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) {
  if (!videoDriver) return nullptr;
  // Through the manager, so the decoded image is cached under the file's own name.
  IContentObject* loaded = manager->loadContent(ContentTypes::Image, file);
  video::CImage* image = asImage(loaded);
  if (!image) {
    if (loaded) loaded->drop();
    return nullptr;
  }
  video::ITexture* texture = textureOf(videoDriver, manager, image);
  if (!texture) return nullptr;
  CImageTexture* imageTexture = new CImageTexture(key, file->getFileName(), texture);
  texture->drop();
  return imageTexture;
}

bool CImageTextureProcessor::save(CContentManager*, IContentObject*, io::IWriteFile*, void*) { return false; }

void CImageTextureProcessor::update(IEvent* event, CContentTypeCache& cache) {
  if (event->getType() == CEventDeviceParametersApplied::getStaticType()) {
    // The old driver goes: no texture of it may outlive it.
    for (u32 i = 0; i < cache.size(); ++i) static_cast<CImageTexture*>(cache[i].object)->setTexture(nullptr);
    return;
  }
  if (event->getType() != CEventVideoDriverCreated::getStaticType()) return;

  video::IVideoDriver* created = static_cast<CEventVideoDriverCreated*>(event)->getVideoDriver();
  if (!created || created->getDriverType() == video::EDT_NULL || !videoDriver) return;
  for (u32 i = 0; i < cache.size(); ++i) {
    CImageTexture* imageTexture = static_cast<CImageTexture*>(cache[i].object);
    IContentManager* owner = imageTexture->getContentKey().getOwner();
    if (!owner) continue;
    CContentManager* manager = dynamic_cast<CContentManager*>(owner);
    if (video::ITexture* later = manager ? manager->createTextureWhenDrawn(videoDriver, imageTexture->getSourceFile())
                                         : nullptr) {
      imageTexture->setTexture(later);
      later->drop();
      continue;
    }
    IContentObject* loaded = owner->getContent(ContentTypes::Image, imageTexture->getSourceFile(), false);
    video::CImage* image = asImage(loaded);
    if (!image) {
      if (loaded) loaded->drop();
      continue;
    }
    video::ITexture* texture = textureOf(videoDriver, dynamic_cast<CContentManager*>(owner), image);
    if (!texture) continue;
    imageTexture->setTexture(texture);
    texture->drop();
  }
}

// --- scene files ---

CSceneNodeProcessor::CSceneNodeProcessor(io::IFileSystem* fileSystem, scene::CNodeFactory* nodeFactory)
    : fileSystem(fileSystem), nodeFactory(nodeFactory) {
  grabIf(fileSystem);
  grabIf(nodeFactory);
}

CSceneNodeProcessor::~CSceneNodeProcessor() {
  dropAndNull(fileSystem);
  dropAndNull(nodeFactory);
}

IContentObject* CSceneNodeProcessor::load(CContentManager* manager, io::IReadFile* file, const ContentKey&) {
  scene::CBaseNode* root = scene::loadSceneFile(file, manager, file->getFileName(), nodeFactory);
  return root;
}

bool CSceneNodeProcessor::save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void*) {
  return scene::saveSceneFile(file, scene::contentToNode(object), manager);
}

}  // namespace quarl::content
