// One frame of a texture atlas: a rectangle of a page texture, with the transparent margins cut
// off around the packed image and the name parts of numbered animation frames. Collections
// register their frames in the content manager's cache by name; a plain image requested as an
// atlas texture becomes a frame covering the whole page.
#pragma once

#include "engine/core/ContentManager.h"
#include "engine/core/Rect.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/video/Texture.h"

namespace quarl::scene {

class SAtlasTexture : public IAtlasTexture {
public:
  // Grabs the page texture (may be null). The name parts follow from the key's name.
  SAtlasTexture(const ContentKey& key, video::IImageTexture* pageTexture, const rectf& textureRect,
                const vector2df& marginBefore, const vector2df& marginAfter);
  ~SAtlasTexture() override;

  SAtlasTexture(const SAtlasTexture&) = delete;
  SAtlasTexture& operator=(const SAtlasTexture&) = delete;

  // Shared content: the cache hands out the object itself, so there is no clone.
  IContentObject* cloneContent() override { return nullptr; }

  video::IImageTexture* getPageTexture() const { return pageTexture; }
  // The page's driver texture, or null (no page, or between two video drivers).
  video::ITexture* getDriverTexture() const { return pageTexture ? pageTexture->getTexture() : nullptr; }
  // Left, top, right, bottom as fractions of the page texture.
  const rectf& getTextureRect() const { return textureRect; }
  // Space cut off left of and above the packed image, in pixels.
  const vector2df& getMarginBefore() const { return marginBefore; }
  // Space cut off right of and below it.
  const vector2df& getMarginAfter() const { return marginAfter; }

  // "anim/walk0003.png": base name "anim/walk", frame 3, extension ".png".
  const stringw& getBaseName() const { return getFramePrefix(); }
  const stringw& getExtension() const { return getFrameSuffix(); }

private:
  video::IImageTexture* pageTexture;
  rectf textureRect;
  vector2df marginBefore;
  vector2df marginAfter;
};

}  // namespace quarl::scene
