// Shared by the UI node tests: page textures in memory, fonts read from XML text, and atlas
// frames registered in a fake content manager.
#pragma once

#include <string>

#include "engine/content/AtlasTexture.h"
#include "engine/content/BitmapFont.h"
#include "engine/core/ContentManager.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/video/Image.h"
#include "tests/support/FakeContentManager.h"
#include "tests/support/RecordingVideoDriver.h"

namespace quarl::test {

// The content object of a page: one driver texture, grabbed.
class PageTexture : public video::IImageTexture {
public:
  explicit PageTexture(video::ITexture* texture) : texture(texture) {
    if (texture) texture->grab();
  }
  ~PageTexture() override {
    if (texture) texture->drop();
  }
  IContentObject* cloneContent() override { return nullptr; }
  video::ITexture* getTexture() const override { return texture; }

private:
  video::ITexture* texture;
};

// A page of the given size whose pixels are all `argb`; keepImage keeps the source image in the
// texture (for the sprite's alpha hit test).
inline PageTexture* makePage(u32 width, u32 height, u32 argb = 0xFFFFFFFFu, bool keepImage = true) {
  video::CImage* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(width, height));
  image->fill(SColor(argb));
  CMemoryTexture* texture = new CMemoryTexture(image, video::ECF_A8R8G8B8, keepImage);
  image->drop();
  PageTexture* page = new PageTexture(texture);
  texture->drop();
  return page;
}

// An atlas frame named `name` on the page, registered in the manager (which keeps it); the
// returned pointer is borrowed.
inline scene::SAtlasTexture* addFrame(FakeContentManager& manager, const stringw& name, video::IImageTexture* page,
                                      const rectf& rect, const vector2df& before = vector2df(),
                                      const vector2df& after = vector2df()) {
  scene::SAtlasTexture* frame = new scene::SAtlasTexture(ContentKey(&manager, name), page, rect, before, after);
  manager.addContent(name, frame);
  frame->drop();
  return frame;
}

// A bitmap font read from the XML text of a .qfnt file (the content of its "Font" element),
// with its pages requested from the manager. Count 1 for the caller.
inline content::CBitmapFont* readFont(FakeContentManager& manager, const std::string& xml,
                                      const stringw& path = u"fonts/test.qfnt") {
  std::string* bytes = new std::string(xml);
  io::IReadFile* file = io::createMemoryReadFile(bytes->data(), static_cast<s32>(bytes->size()), path, false);
  io::IXMLReader* reader = io::createXMLReader(file);
  content::CBitmapFont* font = new content::CBitmapFont(ContentKey(&manager, path));
  manager.pushSearchPath(path);
  font->loadFromXml(reader);
  manager.popSearchPath();
  reader->drop();
  file->drop();
  delete bytes;
  return font;
}

}  // namespace quarl::test
