// Image textures: the driver texture and the file it is remade from.
#include "engine/content/ImageTexture.h"

namespace quarl::content {

CImageTexture::CImageTexture(const ContentKey& key, const stringw& sourceFile, video::ITexture* texture)
    : IImageTexture(key, ContentFlags::Shared),
      texture(texture),
      sourceFile(sourceFile),
      keepsImage(texture && texture->getImage()) {
  if (texture) texture->grab();
}

CImageTexture::~CImageTexture() { dropAndNull(texture); }

void CImageTexture::setTexture(video::ITexture* newTexture) {
  // Grabbing first keeps a texture alive when it is set again in place of itself; dropping first
  // could free it before the grab.
  if (newTexture) newTexture->grab();
  dropAndNull(texture);
  texture = newTexture;
  // A null texture skips the release, and keepsImage keeps its constructor value until dropImage
  // clears it.
  if (texture && !keepsImage) texture->dropImage();
}

void CImageTexture::dropImage() {
  if (texture) texture->dropImage();
  keepsImage = false;
}

}  // namespace quarl::content
