// Atlas frames: construction holds the page texture; the name parts come from the core's rule.
#include "engine/content/AtlasTexture.h"

namespace quarl::scene {

SAtlasTexture::SAtlasTexture(const ContentKey& key, video::IImageTexture* page, const rectf& rect,
                             const vector2df& before, const vector2df& after)
    : IAtlasTexture(key, ContentFlags::Shared),
      pageTexture(page),
      textureRect(rect),
      marginBefore(before),
      marginAfter(after) {
  if (pageTexture) pageTexture->grab();
}

SAtlasTexture::~SAtlasTexture() { dropAndNull(pageTexture); }

}  // namespace quarl::scene
