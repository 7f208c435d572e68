// The processors of atlas textures ('atex'), atlas texture collections ('atxc') and bitmap
// fonts ('font'), and the install function that puts them into every processors manager.
#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"

namespace quarl::content {

// A plain image file as one atlas texture covering the whole image.
class CAtlasTextureProcessor : public CVideoContentProcessor {
public:
  explicit CAtlasTextureProcessor(video::IVideoDriver* videoDriver);

  ContentType getContentType() const override { return ContentTypes::AtlasTexture; }
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;
};

class CAtlasTextureCollectionProcessor : public IContentProcessor {
public:
  explicit CAtlasTextureCollectionProcessor(io::IFileSystem* fileSystem);
  ~CAtlasTextureCollectionProcessor() override;

  ContentType getContentType() const override { return ContentTypes::AtlasTextureCollection; }
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;

private:
  io::IFileSystem* fileSystem;
};

class CFontProcessor : public CVideoContentProcessor {
public:
  CFontProcessor(io::IFileSystem* fileSystem, video::IVideoDriver* videoDriver);
  ~CFontProcessor() override;

  ContentType getContentType() const override { return ContentTypes::Font; }
  // The first "Font" element of type "Bitmap"; null for a font of another type.
  IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) override;
  // Fonts are not written.
  bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) override;

private:
  io::IFileSystem* fileSystem;
};

// Installs the three processors' creators with the processors manager. Idempotent.
void installAtlasAndFontProcessors();

}  // namespace quarl::content
