// Loading atlas textures, atlas texture collections and bitmap fonts from open files.
#include "engine/content/AtlasFontProcessors.h"

#include "engine/content/AtlasTexture.h"
#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/BitmapFont.h"
#include "engine/content/ContentManager.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/platform/FileSystem.h"
#include "engine/video/VideoDriver.h"

namespace quarl::content {

namespace {

IContentProcessor* createAtlasTextureProcessor(const SContentProcessorServices& services) {
  return new CAtlasTextureProcessor(services.videoDriver);
}

IContentProcessor* createAtlasCollectionProcessor(const SContentProcessorServices& services) {
  return new CAtlasTextureCollectionProcessor(services.fileSystem);
}

IContentProcessor* createFontProcessor(const SContentProcessorServices& services) {
  return new CFontProcessor(services.fileSystem, services.videoDriver);
}

}  // namespace

// --- atlas textures of whole images ---

CAtlasTextureProcessor::CAtlasTextureProcessor(video::IVideoDriver* driver) : CVideoContentProcessor(driver) {}

IContentObject* CAtlasTextureProcessor::load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) {
  if (!manager || !file) return nullptr;
  // The manager loads the file as an image texture; a result of any other type is dropped and null
  // returned.
  IContentObject* object = manager->loadContent(ContentTypes::ImageTexture, file);
  video::IImageTexture* page = dynamic_cast<video::IImageTexture*>(object);
  if (!page) {
    if (object) object->drop();
    return nullptr;
  }
  video::ITexture* texture = page->getTexture();
  scene::SAtlasTexture* atlas = nullptr;
  if (texture) {
    // The image's share of a texture that the driver may have padded.
    const dimension2d<u32> image = texture->getImageSize();
    const dimension2d<u32> size = texture->getSize();
    // Texture coordinates of the image within its texture: an image of 300 x 200 in a 512 x 256
    // texture gives 0.586 x 0.781.
    const rectf rect(0.0f, 0.0f, static_cast<f32>(image.width) / static_cast<f32>(size.width),
                     static_cast<f32>(image.height) / static_cast<f32>(size.height));
    atlas = new scene::SAtlasTexture(key, page, rect, vector2df(), vector2df());
  }
  // Releases the reference from loadContent, whether or not an atlas was made; with no texture the
  // result is null.
  page->drop();
  return atlas;
}

bool CAtlasTextureProcessor::save(CContentManager*, IContentObject*, io::IWriteFile*, void*) { return false; }

// --- collections ---

CAtlasTextureCollectionProcessor::CAtlasTextureCollectionProcessor(io::IFileSystem* files) : fileSystem(nullptr) {
  holdReference(fileSystem, files);
}

CAtlasTextureCollectionProcessor::~CAtlasTextureCollectionProcessor() { dropAndNull(fileSystem); }

IContentObject* CAtlasTextureCollectionProcessor::load(CContentManager* manager, io::IReadFile* file,
                                                       const ContentKey& key) {
  if (!manager || !file) return nullptr;
  io::IXMLReader* reader = openXMLReader(fileSystem, file);
  if (!reader) return nullptr;
  CAtlasTextureCollection* collection = new CAtlasTextureCollection(key);
  // While the XML is read, the collection file is a search path, so relative paths inside it
  // resolve against that file.
  manager->pushSearchPath(file->getFileName());
  collection->readFromXml(reader, manager);
  manager->popSearchPath();
  reader->drop();
  return collection;
}

bool CAtlasTextureCollectionProcessor::save(CContentManager*, IContentObject* object, io::IWriteFile* file,
                                            void* parameter) {
  CAtlasTextureCollection* collection = dynamic_cast<CAtlasTextureCollection*>(object);
  if (!collection || !file) return false;
  io::IXMLWriter* writer = openXMLWriter(fileSystem, file);
  if (!writer) return false;
  writer->writeXMLHeader();
  // A short write is a failed save, not a saved collection.
  const bool written = collection->writeToXml(writer, parameter);
  writer->drop();
  return written;
}

// --- fonts ---

CFontProcessor::CFontProcessor(io::IFileSystem* files, video::IVideoDriver* driver)
    : CVideoContentProcessor(driver), fileSystem(nullptr) {
  holdReference(fileSystem, files);
}

CFontProcessor::~CFontProcessor() { dropAndNull(fileSystem); }

IContentObject* CFontProcessor::load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) {
  if (!manager || !file) return nullptr;
  io::IXMLReader* reader = openXMLReader(fileSystem, file);
  if (!reader) return nullptr;
  static const stringw kType(u"Type");
  CBitmapFont* font = nullptr;
  // Reads until a Font element of Type "Bitmap" is found, or until the document ends, in which
  // case the result is null.
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    // The scan stops at the first closing Font tag, so a first Font element of another Type yields
    // null even if a later one is "Bitmap".
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"Font") break;
    if (type != io::EXN_ELEMENT || reader->getNodeName() != u"Font") continue;
    if (reader->getAttributeValue(kType) != u"Bitmap") continue;
    font = new CBitmapFont(key);
    // The font's image paths resolve against the font file while loadFromXml reads on from the
    // same reader.
    manager->pushSearchPath(file->getFileName());
    font->loadFromXml(reader);
    manager->popSearchPath();
    break;
  }
  reader->drop();
  return font;
}

bool CFontProcessor::save(CContentManager*, IContentObject*, io::IWriteFile*, void*) { return false; }

void installAtlasAndFontProcessors() {
  // Each creator builds its processor later from the services it is given: the video driver, the
  // file system, or both.
  CContentProcessorsManager::installProcessor(ContentTypes::AtlasTexture, &createAtlasTextureProcessor);
  CContentProcessorsManager::installProcessor(ContentTypes::AtlasTextureCollection, &createAtlasCollectionProcessor);
  CContentProcessorsManager::installProcessor(ContentTypes::Font, &createFontProcessor);
}

}  // namespace quarl::content
