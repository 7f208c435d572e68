// An atlas texture collection: the pages of an atlas and the named frames packed on them.
// Reading one registers every frame in the content manager's cache under its name, so later
// requests for that name find the packed frame. Never cached itself: every request reads the
// file again and the caller owns the result.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ContentManager.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "engine/content/ContentManager.h"

namespace quarl::io {
class IXMLReader;
class IXMLWriter;
}  // namespace quarl::io
namespace quarl::video {
class IImageTexture;
}  // namespace quarl::video
namespace quarl::scene {
class SAtlasTexture;
}  // namespace quarl::scene

namespace quarl::content {

// A packed image as the writer lists it.
struct SAtlasImageRecord {
  stringc name;
  s32 page = 0;
  // x1, y1, x2, y2 in page pixels.
  s32 rect[4] = {0, 0, 0, 0};
  vector2df marginBefore;
  vector2df marginAfter;
};

// A frame whose rectangle is no rectangle of its page: a number no pixel position holds, an
// inverted rectangle, or one reaching past the page's edges. Left alone, a collection keeps it
// (the whole page for the first two). A program to which such a frame is no use installs a
// report for the process: the frame is then left out, as a missing one, and the report is told
// the collection's file, the frame's name, its rectangle as written and the page's size.
struct SWrongAtlasFrame {
  const stringw& file;
  const stringw& frame;
  const stringw& rect;
  dimension2d<u32> pageSize;
};
using WrongAtlasFrameReport = void (*)(const SWrongAtlasFrame& wrong);
// Null brings the default back; answers the report it replaces.
WrongAtlasFrameReport setWrongAtlasFrameReport(WrongAtlasFrameReport report);

class CAtlasTextureCollection : public IContentObject {
public:
  explicit CAtlasTextureCollection(const ContentKey& key);
  // Drops the frames, then the pages.
  ~CAtlasTextureCollection() override;

  CAtlasTextureCollection(const CAtlasTextureCollection&) = delete;
  CAtlasTextureCollection& operator=(const CAtlasTextureCollection&) = delete;

  ContentType getContentType() const override { return ContentTypes::AtlasTextureCollection; }
  IContentObject* cloneContent() override { return nullptr; }

  // Reads pages ("a") and frames ("t") up to the end of the root element, loading the pages
  // and frames through manager, whose search path is the collection file; the pages listed
  // before a frame load as one batch (getImageTextures). Without a manager in the key nothing
  // is read.
  void readFromXml(io::IXMLReader* reader, CContentManager* manager);
  // Writes the pages and image records (sorted by page, then name) in the form readFromXml
  // reads. The parameter is unused.
  bool writeToXml(io::IXMLWriter* writer, void* parameter);

  // Adds a record for writing, on the page of that file (appended when new).
  void addImage(const stringw& pageFile, const SAtlasImageRecord& record);
  // Lets every page texture release its copy of the image.
  void dropPageImages();

  u32 getPageCount() const { return pageFiles.size(); }
  const stringw& getPageFile(u32 index) const { return pageFiles[index]; }
  // Null for a page that did not load.
  video::IImageTexture* getPageTexture(u32 index) const { return pageTextures[index]; }
  u32 getAtlasTextureCount() const { return atlasTextures.size(); }
  scene::SAtlasTexture* getAtlasTexture(u32 index) const { return atlasTextures[index]; }
  u32 getImageRecordCount() const { return imageRecords.size(); }
  const SAtlasImageRecord& getImageRecord(u32 index) const { return imageRecords[index]; }

private:
  void clearPages();

  array<SAtlasImageRecord> imageRecords;
  bool recordsSorted;
  array<stringw> pageFiles;
  // One reference each; null for a page that did not load.
  array<video::IImageTexture*> pageTextures;
  // The reference of their creation each.
  array<scene::SAtlasTexture*> atlasTextures;
};

template <>
struct ContentClass<CAtlasTextureCollection> {
  static constexpr ContentType type = ContentTypes::AtlasTextureCollection;
};

// Several collections, each as createContent<CAtlasTextureCollection> gives it, but the pages of
// all of them, read from their files first, load as one batch (getImageTextures), so they decode
// side by side; each collection then finds its pages cached. out gets one entry per path, in
// order: a new reference for the caller, or null. Another kind of manager loads them one by one.
void loadAtlasCollections(IContentManager* manager, const array<stringw>& paths, bool relativeToSearchPath,
                          array<CAtlasTextureCollection*>& out);

}  // namespace quarl::content

namespace quarl::content {
template <>
struct ContentClass<scene::SAtlasTexture> {
  static constexpr ContentType type = ContentTypes::AtlasTexture;
};
}  // namespace quarl::content
