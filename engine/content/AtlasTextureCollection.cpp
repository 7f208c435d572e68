// Atlas texture collections: reading pages and frames, writing them back, and adding records.
#include "engine/content/AtlasTextureCollection.h"

#include <atomic>

#include "engine/content/AtlasTexture.h"
#include "engine/content/ContentProcessor.h"
#include "engine/content/ImageTexture.h"
#include "engine/content/NumberList_internal.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Logger.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Path.h"
#include "engine/video/Texture.h"

namespace quarl::content {

namespace {

// The object as a page, or null (dropped) when it is none.
video::IImageTexture* asPage(IContentObject* object) {
  // A null object gives null with nothing to drop. An object of another kind is dropped here, so
  // the caller's reference does not leak, and the caller sees null just as for a failed load.
  video::IImageTexture* page = dynamic_cast<video::IImageTexture*>(object);
  if (object && !page) object->drop();
  return page;
}

// The result is a reference the caller must drop, or null.
video::IImageTexture* loadPage(CContentManager* manager, const stringw& file) {
  return asPage(manager->getContent(ContentTypes::ImageTexture, file, true));
}

// Records in page order, then by name (ordinal).
bool recordBefore(const SAtlasImageRecord& a, const SAtlasImageRecord& b) {
  // For example, page 0 "b" comes before page 1 "a"; on one page, "a" comes before "b".
  if (a.page != b.page) return a.page < b.page;
  return a.name < b.name;
}

// Truncated toward zero; false (and 0) for a number no s32 holds, which a plain conversion
// would make undefined. The f32 bounds are exact: -2^31 and 2^31.
bool toPixel(f32 value, s32& out) {
  // Examples: 3.7 gives 3 and -0.9 gives 0, both true; 3e9 gives 0 and false. NaN fails both
  // comparisons, so it counts as out of range.
  const bool inRange = value >= -2147483648.0f && value < 2147483648.0f;
  out = inRange ? static_cast<s32>(value) : 0;
  return inRange;
}

// One hook for the whole process, null until setWrongAtlasFrameReport installs one; readFromXml
// reads it once per frame.
std::atomic<WrongAtlasFrameReport> wrongFrameReport{nullptr};

// Whether x1..x2 by y1..y2 lies on a page of that size, its far edges on the page's edges at
// most. No sum is made: the numbers may be anywhere in the s32 range.
bool liesOnPage(const s32 (&pixels)[4], dimension2d<u32> page) {
  // Once x1 >= 0 and x1 <= x2 hold, x2 is non-negative, so the u32 casts are exact. On a 256x128
  // page, 0,0,256,128 passes, 0,0,257,128 fails and 10,0,5,20 fails.
  return pixels[0] >= 0 && pixels[1] >= 0 && pixels[0] <= pixels[2] && pixels[1] <= pixels[3] &&
         static_cast<u32>(pixels[2]) <= page.width && static_cast<u32>(pixels[3]) <= page.height;
}

// Joins the values with commas and no spaces; a count of 0 gives an empty string.
stringw numberList(const f32* values, u32 count) {
  stringw text;
  for (u32 i = 0; i < count; ++i) {
    if (i > 0) text.append(u',');
    text.append(stringw(stringc(static_cast<f64>(values[i]))));
  }
  return text;
}

}  // namespace

// NotCached: the manager keeps no copy. Records start unsorted, so the first write sorts them.
CAtlasTextureCollection::CAtlasTextureCollection(const ContentKey& key)
    : IContentObject(key, ContentFlags::NotCached), recordsSorted(false) {}

// Each frame grabbed its own reference to its page, so dropping the frames first leaves the pages
// valid until clearPages.
CAtlasTextureCollection::~CAtlasTextureCollection() {
  for (u32 i = 0; i < atlasTextures.size(); ++i) atlasTextures[i]->drop();
  atlasTextures.clear();
  clearPages();
}

// Null slots are pages that failed to load or have not been requested yet.
void CAtlasTextureCollection::clearPages() {
  for (u32 i = 0; i < pageTextures.size(); ++i)
    if (pageTextures[i]) pageTextures[i]->drop();
  pageTextures.clear();
}

// Records added with addImage are discarded too, so a read replaces everything the collection held
// before.
void CAtlasTextureCollection::readFromXml(io::IXMLReader* reader, CContentManager* manager) {
  imageRecords.clear();
  pageFiles.clear();
  // The page textures follow the page names index for index.
  clearPages();
  // Returns after the clearing, so a collection whose key has no owner ends up empty.
  if (!reader || !manager || !getContentKey().getOwner()) return;

  static const stringw kF(u"f");
  static const stringw kN(u"n");
  static const stringw kI(u"i");
  static const stringw kR(u"r");
  static const stringw kB(u"b");
  static const stringw kA(u"a");

  // The pages listed so far load as one batch (decoded side by side) when the first frame
  // after them needs them.
  u32 pagesLoaded = 0;
  array<stringw> batch;
  array<IContentObject*> loaded;
  // Example: pages a0 and a1, then a frame, load as the batch [a0, a1]; a later a2 followed by a
  // frame loads the batch [a2] into slot 2. Entries are matched to slots by index, so slots past
  // loaded.size() stay null.
  auto loadListedPages = [&] {
    // No page has been listed since the last batch.
    if (pagesLoaded == pageFiles.size()) return;
    batch.clear();
    for (u32 i = pagesLoaded; i < pageFiles.size(); ++i) batch.push_back(pageFiles[i]);
    manager->getImageTextures(batch, true, loaded);
    // The reference from the batch becomes the slot's own reference, which clearPages drops.
    for (u32 i = 0; i < loaded.size(); ++i) pageTextures[pagesLoaded + i] = asPage(loaded[i]);
    pagesLoaded = pageFiles.size();
  };

  // Ends at the root's closing tag or at the end of the input.
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"AtlasTextureCollection") break;
    if (type != io::EXN_ELEMENT) continue;
    const stringw& element = reader->getNodeName();

    if (element == u"a") {
      pageFiles.push_back(reader->getAttributeValue(kF));
      // The null slot keeps pageTextures aligned with pageFiles index for index.
      pageTextures.push_back(nullptr);
      continue;
    }
    if (element != u"t") continue;
    // Runs before the page lookup so that the slot this frame needs is already filled.
    loadListedPages();

    const stringw name = reader->getAttributeValue(kN);
    // A missing "i" attribute reads as page 0.
    const s32 pageIndex = reader->getAttributeValueAsInt(kI, 0);
    // Compared as unsigned, so negative indexes are skipped too.
    if (name.empty() || static_cast<u32>(pageIndex) >= pageFiles.size()) continue;

    // A page already held gets a grab for this frame; otherwise it is loaded on its own and not
    // stored in the slot. Either way, this reference is dropped after the frame is built.
    video::IImageTexture* page = pageTextures[static_cast<u32>(pageIndex)];
    if (page)
      page->grab();
    else
      page = loadPage(manager, pageFiles[static_cast<u32>(pageIndex)]);
    // A page that does not load skips the frame.
    if (!page) continue;
    // Rectangles are divided by the source image's size, which needs the driver texture.
    video::ITexture* texture = page->getTexture();
    if (!texture) {
      page->drop();
      continue;
    }

    f32 numbers[4];
    const stringw& rectText = reader->getAttributeValue(kR);
    parseNumberList(rectText, numbers, 4);
    s32 pixels[4];
    bool inRange = true;
    // toPixel comes first so that it runs for every number even after a failure; the other order
    // would stop calling it and leave later pixels unset.
    for (u32 i = 0; i < 4; ++i) inRange = toPixel(numbers[i], pixels[i]) && inRange;
    s32 x1 = pixels[0];
    s32 y1 = pixels[1];
    s32 x2 = pixels[2];
    s32 y2 = pixels[3];
    const dimension2d<u32> imageSize = texture->getImageSize();
    // With a report installed, a frame that is out of range, inverted or reaching past the page is
    // reported and left out. The strings handed to the report are references that are valid only
    // during the call.
    if (const WrongAtlasFrameReport report = wrongFrameReport.load(std::memory_order_relaxed);
        report && !(inRange && liesOnPage(pixels, imageSize))) {
      report(SWrongAtlasFrame{getContentKey().getName(), name, rectText, imageSize});
      page->drop();
      continue;
    }
    // A number beyond the pixel range is as wrong as an inverted rectangle.
    if (!inRange || x2 < x1 || y2 < y1) {
      x1 = 0;
      y1 = 0;
      x2 = static_cast<s32>(imageSize.width);
      y2 = static_cast<s32>(imageSize.height);
      CLogger::getInstance()->logTrace(stringc("Image has wrong rectangle: ") + stringc(name), 1);
    }
    // Example: 64,32,128,96 on a 256x128 page gives 0.25, 0.25, 0.5, 0.75.
    const f32 w = static_cast<f32>(imageSize.width);
    const f32 h = static_cast<f32>(imageSize.height);
    const rectf rect(static_cast<f32>(x1) / w, static_cast<f32>(y1) / h, static_cast<f32>(x2) / w,
                     static_cast<f32>(y2) / h);
    f32 before[2];
    f32 after[2];
    parseNumberList(reader->getAttributeValue(kB), before, 2);
    parseNumberList(reader->getAttributeValue(kA), after, 2);

    // The frame is keyed by its own name under this manager and grabs the page in its constructor.
    scene::SAtlasTexture* atlas = new scene::SAtlasTexture(ContentKey(manager, name), page, rect,
                                                           vector2df(before[0], before[1]),
                                                           vector2df(after[0], after[1]));
    // A name cached by an earlier collection keeps its frame; this one lives only here.
    manager->addToCache(atlas);
    // The reference from creation stays here until the destructor.
    atlasTextures.push_back(atlas);
    // Releases this loop's reference; the frame holds its own.
    page->drop();
  }
  // Pages listed after the last frame are loaded too, so getPageTexture covers every listed page.
  loadListedPages();
}

// The exchange swaps the hook in one step and hands back the previous one.
WrongAtlasFrameReport setWrongAtlasFrameReport(WrongAtlasFrameReport report) {
  return wrongFrameReport.exchange(report, std::memory_order_relaxed);
}

bool CAtlasTextureCollection::writeToXml(io::IXMLWriter* writer, void* /*parameter*/) {
  if (!writer) return false;
  // The sort runs only after a change, because addImage clears the flag.
  if (!recordsSorted && imageRecords.size() > 1) {
    // Insertion sort: stable, and record lists are short.
    for (u32 i = 1; i < imageRecords.size(); ++i) {
      const SAtlasImageRecord record = imageRecords[i];
      u32 j = i;
      // Strict comparison: a record never moves past an equal one, which keeps the sort stable.
      while (j > 0 && recordBefore(record, imageRecords[j - 1])) {
        imageRecords[j] = imageRecords[j - 1];
        --j;
      }
      imageRecords[j] = record;
    }
    recordsSorted = true;
  }

  writer->writeElement(u"AtlasTextureCollection");
  writer->writeLineBreak();
  for (u32 i = 0; i < pageFiles.size(); ++i) {
    const stringw index(i);
    // The "Index" attribute is written, but readFromXml ignores it; readFromXml takes a page's
    // index from its position.
    writer->writeElement(u"a", true, u"Index", index.c_str(), u"f", pageFiles[i].c_str());
    writer->writeLineBreak();
  }
  writer->writeLineBreak();
  for (u32 i = 0; i < imageRecords.size(); ++i) {
    const SAtlasImageRecord& record = imageRecords[i];
    const stringw name(record.name);
    const stringw page(record.page);
    // f32 holds every integer up to 2^24 exactly, so ordinary pixel coordinates are written
    // without loss.
    const f32 rect[4] = {static_cast<f32>(record.rect[0]), static_cast<f32>(record.rect[1]),
                         static_cast<f32>(record.rect[2]), static_cast<f32>(record.rect[3])};
    const f32 before[2] = {record.marginBefore.x, record.marginBefore.y};
    const f32 after[2] = {record.marginAfter.x, record.marginAfter.y};
    const stringw r = numberList(rect, 4);
    const stringw b = numberList(before, 2);
    const stringw a = numberList(after, 2);
    writer->writeElement(u"t", true, u"n", name.c_str(), u"i", page.c_str(), u"r", r.c_str(), u"b", b.c_str(), u"a",
                         a.c_str());
    writer->writeLineBreak();
  }
  writer->writeClosingTag(u"AtlasTextureCollection");
  writer->writeLineBreak();
  // Reports the writer's failure state after all the writes, not the result of each call.
  return !writer->hasFailed();
}

void CAtlasTextureCollection::addImage(const stringw& pageFile, const SAtlasImageRecord& record) {
  s32 page = -1;
  // Searches from the end; a file already listed reuses its index, so a page name is never listed
  // twice.
  for (u32 i = pageFiles.size(); i-- > 0;) {
    if (pageFiles[i] == pageFile) {
      page = static_cast<s32>(i);
      break;
    }
  }
  if (page < 0) {
    pageFiles.push_back(pageFile);
    // The null slot keeps the texture array aligned with the file names.
    pageTextures.push_back(nullptr);
    page = static_cast<s32>(pageFiles.size() - 1);
  }
  imageRecords.push_back(record);
  // The page index comes from pageFile, whatever page the caller's record held.
  imageRecords[imageRecords.size() - 1].page = page;
  // Forces writeToXml to sort again.
  recordsSorted = false;
}

void CAtlasTextureCollection::dropPageImages() {
  for (u32 i = 0; i < pageTextures.size(); ++i) {
    // Only CImageTexture pages release their image; null slots and other kinds are skipped.
    if (CImageTexture* page = dynamic_cast<CImageTexture*>(pageTextures[i])) page->dropImage();
  }
}

// Works in three passes. It reads only the page elements of every file, loads all of those pages
// in one batch, then creates each collection, which finds its pages among the loaded ones.
void loadAtlasCollections(IContentManager* anyManager, const array<stringw>& paths, bool relativeToSearchPath,
                          array<CAtlasTextureCollection*>& out) {
  out.clear();
  static const stringw kF(u"f");
  CContentManager* manager = dynamic_cast<CContentManager*>(anyManager);
  io::IFileSystem* files = manager ? manager->getFileSystem() : nullptr;
  array<stringw> pages;
  // A manager that is not a CContentManager has no file system here, so the scan is skipped and
  // each collection loads its own pages.
  for (u32 i = 0; i < paths.size() && files; ++i) {
    if (paths[i].empty()) continue;
    io::IReadFile* file = files->createAndOpenFile(relativeToSearchPath ? manager->getAbsolutePath(paths[i]) : paths[i]);
    io::IXMLReader* reader = file ? openXMLReader(files, file) : nullptr;
    while (reader && reader->read()) {
      const io::XMLNodeType type = reader->getNodeType();
      if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"AtlasTextureCollection") break;
      // Resolved as the collection's own load resolves them, against the collection file.
      if (type == io::EXN_ELEMENT && reader->getNodeName() == u"a")
        pages.push_back(io::resolvePath(file->getFileName(), reader->getAttributeValue(kF)));
    }
    if (reader) reader->drop();
    if (file) file->drop();
  }
  array<IContentObject*> loaded;
  if (manager) manager->getImageTextures(pages, false, loaded);
  // One entry per path, including empty ones, keeps out aligned with paths.
  for (u32 i = 0; i < paths.size(); ++i)
    out.push_back(createContent<CAtlasTextureCollection>(anyManager, paths[i], relativeToSearchPath));
  // The batch references are dropped only after every collection holds its own, so the pages stay
  // loaded in between.
  for (u32 i = 0; i < loaded.size(); ++i)
    if (loaded[i]) loaded[i]->drop();
}

}  // namespace quarl::content
