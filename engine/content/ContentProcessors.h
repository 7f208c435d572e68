// The processors of this library's own content kinds: images ('imag'), image textures ('itex')
// and scene files ('snod'). installContentServices installs their creators.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/content/ContentProcessorsManager.h"

namespace quarl {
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

// Images through the engine services' image codec registry.
class CImageProcessor : public IContentProcessor {
public:
  ContentType getContentType() const override { return ContentTypes::Image; }
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  // The codecs keep no shared state and the registry does not use the manager.
  bool loadsConcurrently() const override { return true; }
  // PNG files, when the registry would give them to its PNG loader.
  bool openImageRows(io::IReadFile* file, std::unique_ptr<video::IImageRowReader>& rows) override;
  // parameter: a const u32* quality, null for 100.
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;
};

// Driver textures of images; follows the video driver and remakes cached textures after a
// driver change.
class CImageTextureProcessor : public CVideoContentProcessor {
public:
  explicit CImageTextureProcessor(video::IVideoDriver* videoDriver);

  s32 getPriority() const override { return 1; }
  ContentType getContentType() const override { return ContentTypes::ImageTexture; }
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;
  void update(IEvent* event, CContentTypeCache& cache) override;
};

// Node trees of scene files.
class CSceneNodeProcessor : public IContentProcessor {
public:
  // Scene files need no video driver: holding one would keep a replaced driver, and its GL
  // context, alive until the device goes.
  CSceneNodeProcessor(io::IFileSystem* fileSystem, scene::CNodeFactory* nodeFactory);
  ~CSceneNodeProcessor() override;

  ContentType getContentType() const override { return ContentTypes::SceneNode; }
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;

private:
  io::IFileSystem* fileSystem;
  scene::CNodeFactory* nodeFactory;
};

}  // namespace quarl::content
