// Turns files into images and images into files: an ordered list of loaders (JPEG, JPGA, PNG,
// QIMG) tried first by the file name's extension, then by content, and an ordered list of
// writers (JPEG, PNG) chosen by the file name. The engine services own the one instance.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ContentKey.h"
#include "engine/core/EventHandler.h"
#include "engine/core/ReadFile.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/WriteFile.h"

namespace quarl {
class IContentManager;
}

namespace quarl::video {

class CImage;

class IImageLoader : public IReferenceCounted {
public:
  ~IImageLoader() override {}

  // The extension comes lower-cased (A to Z only), without the dot.
  virtual bool acceptsExtension(const stringw& extension) const = 0;
  // Looks at the bytes from the current position (the registry rewinds first).
  virtual bool acceptsContent(io::IReadFile* file) const = 0;
  // A new image carrying key, owned by the caller; null (error logged) when the file does not
  // decode.
  virtual CImage* loadImage(io::IReadFile* file, const ContentKey& key) const = 0;
};

class IImageWriter : public IReferenceCounted {
public:
  ~IImageWriter() override {}

  // Tests the whole file name's extension, ignoring the case of A to Z.
  virtual bool acceptsExtension(const stringw& fileName) const = 0;
  // quality runs 0 to 100; writers that do not compress lossily ignore it.
  virtual bool writeImage(io::IWriteFile* file, CImage* image, u32 quality) const = 0;
};

class CImageIORegistry : public IEventHandler {
public:
  // Registers the loaders JPEG, JPGA, PNG, QIMG and the writers JPEG, PNG, in that order.
  CImageIORegistry();
  ~CImageIORegistry() override;

  // Every loader accepting the name's extension is tried in order, then every loader accepting
  // the content; null when none gives an image. The content manager is not used.
  CImage* createImageFromFile(io::IReadFile* file, IContentManager* contentManager, const ContentKey& key) const;
  // The first writer that accepts the file's name and succeeds answers true.
  bool writeImageToFile(CImage* image, io::IWriteFile* file, u32 quality = 100) const;

  // Appended at the end and grabbed; null is ignored.
  void addLoader(IImageLoader* loader);
  void addWriter(IImageWriter* writer);

  u32 getLoaderCount() const { return loaders.size(); }
  IImageLoader* getLoader(u32 index) const { return index < loaders.size() ? loaders[index] : nullptr; }
  u32 getWriterCount() const { return writers.size(); }
  IImageWriter* getWriter(u32 index) const { return index < writers.size() ? writers[index] : nullptr; }

private:
  array<IImageLoader*> loaders;
  array<IImageWriter*> writers;
};

// The text after the last '.' when that dot comes after the last '/' or '\'; else empty.
stringw getImageFileExtension(const stringw& path);
// True when path's extension equals the lower-case extension, ignoring the case of A to Z.
bool hasImageFileExtension(const stringw& path, const char* lowerCaseExtension);

// Installs the video layer's engine services (the image registry). Idempotent.
void installVideoServices();

}  // namespace quarl::video
