// The image registry: loader and writer lists and the order in which they are asked.
#include "engine/video/ImageIORegistry.h"

#include "engine/core/EngineServices.h"
#include "engine/video/Image.h"
#include "engine/video/ImageJPG.h"
#include "engine/video/ImagePNG.h"
#include "engine/video/SplitImage.h"

namespace quarl::video {

namespace {

// Factory handed to the engine services in installVideoServices, so they create and own the
// registry instance.
CImageIORegistry* createImageIORegistry() { return new CImageIORegistry(); }

}  // namespace

stringw getImageFileExtension(const stringw& path) {
  const s32 dot = path.findLast(u'.');
  if (dot < 0) return stringw();
  const s32 slash = path.findLast(u'/');
  const s32 backslash = path.findLast(u'\\');
  // A dot before the last separator belongs to a directory name, as in "dir.v/name", so there is
  // no extension.
  if (dot < slash || dot < backslash) return stringw();
  // Keeps the case as written: "a/b.PNG" has its dot at 3 and size 7, giving subString(4, 3) =
  // "PNG".
  return path.subString(static_cast<u32>(dot) + 1, path.size() - static_cast<u32>(dot) - 1);
}

bool hasImageFileExtension(const stringw& path, const char* lowerCaseExtension) {
  stringw extension = getImageFileExtension(path);
  extension.toLower();
  return extension == stringw(lowerCaseExtension);
}

CImageIORegistry::CImageIORegistry() {
  IImageLoader* newLoaders[] = {new CImageLoaderJPG(), new CImageLoaderJPGA(), new CImageLoaderPNG(),
                                new CImageLoaderQIMG()};
  for (IImageLoader* loader : newLoaders) {
    addLoader(loader);
    // addLoader took its own grab, so dropping the creation reference leaves the registry's grab
    // holding each loader.
    loader->drop();
  }
  IImageWriter* newWriters[] = {new CImageWriterJPG(), new CImageWriterPNG()};
  for (IImageWriter* writer : newWriters) {
    addWriter(writer);
    writer->drop();
  }
}

CImageIORegistry::~CImageIORegistry() {
  // Releases the grabs taken in addLoader and addWriter.
  for (IImageLoader* loader : loaders) loader->drop();
  for (IImageWriter* writer : writers) writer->drop();
}

CImage* CImageIORegistry::createImageFromFile(io::IReadFile* file, IContentManager*, const ContentKey& key) const {
  if (!file) return nullptr;
  stringw extension = getImageFileExtension(file->getFileName());
  // Loaders compare against lower-case extensions, so "PNG" must become "png" first.
  extension.toLower();

  for (IImageLoader* loader : loaders) {
    if (!loader->acceptsExtension(extension)) continue;
    // Each loader starts from byte 0, whatever position a failed loader left behind.
    file->seek(0);
    if (CImage* image = loader->loadImage(file, key)) return image;
  }
  // The name may lie (a PNG saved as .jpg): every loader gets a look at the bytes.
  for (IImageLoader* loader : loaders) {
    file->seek(0);
    if (!loader->acceptsContent(file)) continue;
    // acceptsContent consumed bytes, so the file is rewound again before decoding; a loader that
    // failed by extension can be tried a second time here.
    file->seek(0);
    if (CImage* image = loader->loadImage(file, key)) return image;
  }
  return nullptr;
}

bool CImageIORegistry::writeImageToFile(CImage* image, io::IWriteFile* file, u32 quality) const {
  if (!file) return false;
  for (IImageWriter* writer : writers) {
    // Writers get the full file name; one that accepts but fails to write lets the next one try.
    if (writer->acceptsExtension(file->getFileName()) && writer->writeImage(file, image, quality)) return true;
  }
  return false;
}

void CImageIORegistry::addLoader(IImageLoader* loader) {
  if (!loader) return;
  loader->grab();
  loaders.push_back(loader);
}

void CImageIORegistry::addWriter(IImageWriter* writer) {
  if (!writer) return;
  writer->grab();
  writers.push_back(writer);
}

void installVideoServices() { EngineServices::installCreator<CImageIORegistry>(&createImageIORegistry); }

}  // namespace quarl::video
