// A driver texture made from an image file ('itex'), shared by every material that shows it.
// It remembers its file so the texture processor can remake the texture when the video driver
// is replaced; between the two device events it holds no texture.
#pragma once

#include "engine/content/ContentManager.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/video/Texture.h"

namespace quarl::content {

class CImageTexture : public video::IImageTexture {
public:
  // Grabs the texture (may be null). Whether the texture kept its own copy of the image is
  // read from it now and decides what later textures keep.
  CImageTexture(const ContentKey& key, const stringw& sourceFile, video::ITexture* texture);
  ~CImageTexture() override;

  CImageTexture(const CImageTexture&) = delete;
  CImageTexture& operator=(const CImageTexture&) = delete;

  // Shared: never cloned.
  IContentObject* cloneContent() override { return nullptr; }

  video::ITexture* getTexture() const override { return texture; }
  // Drops the old texture and grabs the new one (null allowed); a texture that did not keep
  // its image at first makes the new one release its copy too.
  void setTexture(video::ITexture* newTexture);
  // Releases the texture's copy of the image, now and for later textures.
  void dropImage();

  const stringw& getSourceFile() const { return sourceFile; }
  bool getKeepsImage() const { return keepsImage; }

private:
  video::ITexture* texture;
  stringw sourceFile;
  bool keepsImage;
};

template <>
struct ContentClass<CImageTexture> {
  static constexpr ContentType type = ContentTypes::ImageTexture;
};

}  // namespace quarl::content
