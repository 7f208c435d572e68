// A content manager for benchmarks of text and UI layout: every atlas request gets one frame
// covering one page texture that only answers its size (layout never touches pixels).
#pragma once

#include "engine/content/AtlasTexture.h"
#include "engine/core/ContentManager.h"
#include "engine/video/Texture.h"

namespace quarl::bench {

// A texture that reports only its size; lock and getImage give null. The pitch is 4 bytes per
// pixel of width, so a 1024 side gives 4096.
class SizeOnlyTexture : public video::ITexture {
public:
  explicit SizeOnlyTexture(u32 side) : size(side, side) {}
  explicit SizeOnlyTexture(dimension2d<u32> size) : size(size) {}
  void* lock(bool) override { return nullptr; }
  void unlock() override {}
  dimension2d<u32> getImageSize() const override { return size; }
  dimension2d<u32> getSize() const override { return size; }
  u32 getDriverType() const override { return 0; }
  video::ColorFormat getColorFormat() const override { return video::ECF_A8R8G8B8; }
  u32 getPitch() const override { return size.width * 4; }
  void rebuildMipMaps() override {}
  video::CImage* getImage() const override { return nullptr; }
  void dropImage() override {}

private:
  dimension2d<u32> size;
};

class SizeOnlyPage : public video::IImageTexture {
public:
  explicit SizeOnlyPage(u32 side) : texture(side) {}
  IContentObject* cloneContent() override { return nullptr; }
  video::ITexture* getTexture() const override { return &texture; }
  // Mutable, so the const getTexture can hand out a non-const pointer to it.
  mutable SizeOnlyTexture texture;
};

class SinglePageContent : public IContentManager {
public:
  explicit SinglePageContent(u32 pageSide) {
    page = new SizeOnlyPage(pageSide);
    // The frame rectangle 0 to 1 on both axes covers the whole page.
    frame = new scene::SAtlasTexture(ContentKey(this, u"page.png"), page, rectf(0.0f, 0.0f, 1.0f, 1.0f), vector2df(),
                                     vector2df());
  }
  ~SinglePageContent() override {
    // The destructor releases the references that the constructor created.
    frame->drop();
    page->drop();
  }
  IContentObject* getContent(ContentType type, const stringw&, bool) override {
    if (type != ContentTypes::AtlasTexture) return nullptr;
    // Each call grabs the same frame, so every caller holds one reference and must drop it; other
    // content types get null, and the path is ignored.
    frame->grab();
    return frame;
  }
  void makeRelativePath(stringw& out, const stringw& path) override { out = path; }
  void pushSearchPath(const stringw&) override {}
  stringw popSearchPath() override { return stringw(); }

  SizeOnlyPage* page;
  scene::SAtlasTexture* frame;
};

}  // namespace quarl::bench
