// Shared by the UI node tests: page textures in memory, fonts read from XML text (and the text
// of a fixed-width one), and atlas frames registered by name in a real content manager.
#pragma once

#include <string>

#include "engine/content/AtlasTexture.h"
#include "engine/content/BitmapFont.h"
#include "engine/core/ContentManager.h"
#include "engine/core/IXMLReader.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/video/Image.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/platform/FileSystem.h"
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

// A content manager over the disk with whatever processors are installed, and no video driver:
// tests put the atlas frames they need into its cache by name.
class UIContent {
public:
  UIContent()
      : fileSystem(io::createFileSystem(nullptr)),
        processors(new content::CContentProcessorsManager(nullptr, nullptr, fileSystem, nullptr)),
        manager(new content::CContentManager(nullptr, fileSystem, processors)) {}
  ~UIContent() {
    manager->drop();
    processors->drop();
    fileSystem->drop();
  }
  UIContent(const UIContent&) = delete;
  UIContent& operator=(const UIContent&) = delete;

  content::CContentManager* get() const { return manager; }

private:
  io::IFileSystem* fileSystem;
  content::CContentProcessorsManager* processors;
  content::CContentManager* manager;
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

// An atlas frame named `name` on the page, cached by the manager as a collection would cache it
// (the cache keeps it); the returned pointer is borrowed. Names must be new to the cache.
inline scene::SAtlasTexture* addFrame(UIContent& content, const stringw& name, video::IImageTexture* page,
                                      const rectf& rect, const vector2df& before = vector2df(),
                                      const vector2df& after = vector2df()) {
  scene::SAtlasTexture* frame = new scene::SAtlasTexture(ContentKey(content.get(), name), page, rect, before, after);
  const bool cached = content.get()->addToCache(frame);
  frame->drop();
  return cached ? frame : nullptr;
}

// A bitmap font read from the XML text of a .qfnt file (the content of its "Font" element),
// with its pages requested from the manager. Count 1 for the caller.
inline content::CBitmapFont* readFont(UIContent& content, const std::string& xml,
                                      const stringw& path = u"fonts/test.qfnt") {
  std::string* bytes = new std::string(xml);
  io::IReadFile* file = io::createMemoryReadFile(bytes->data(), static_cast<s32>(bytes->size()), path, false);
  io::IXMLReader* reader = io::createXMLReader(file);
  content::CBitmapFont* font = new content::CBitmapFont(ContentKey(content.get(), path));
  content.get()->pushSearchPath(path);
  font->loadFromXml(reader);
  content.get()->popSearchPath();
  reader->drop();
  file->drop();
  delete bytes;
  return font;
}

// The XML text of a bitmap font on the page "mono.png": the characters side by side from the
// left, each 8 wide and 10 high, with no spacing.
inline std::string monoFontXml(const char* characters) {
  std::string xml = "<Font Type=\"Bitmap\"><Texture Filename=\"mono.png\"/>\n";
  for (u32 i = 0; characters[i]; ++i) {
    const u32 x = i * 8;
    xml += "<c c=\"" + std::string(1, characters[i]) + "\" r=\"" + std::to_string(x) + ",0," + std::to_string(x + 8) +
           ",10\"/>\n";
  }
  return xml + "</Font>\n";
}

}  // namespace quarl::test
