// The content manager: loads content by type code and path through the processors, against a
// stack of search paths, and caches it. What a request returns follows the object's flags: the
// cached object itself (shared), a clone of the cached prototype, or an uncached object of the
// caller's own. Garbage collection frees what only the cache still holds; device events let
// the processors of cached types drop and rebuild driver resources.
#pragma once

#include "engine/content/ContentCache.h"
#include "engine/core/Array.h"
#include "engine/core/ContentManager.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/ReadFile.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {
namespace io {
class IFileSystem;
}  // namespace io
namespace video {
class IVideoDriver;
class CImage;
class ITexture;
class ITextureRowWriter;
}  // namespace video
namespace scene {
class CBaseNode;
}  // namespace scene
}  // namespace quarl

namespace quarl::content {

class CContentProcessorsManager;
class IContentProcessor;

class CContentManager : public IContentManager, public IEventHandler {
  QUARL_DECLARE_EVENT_MAP()

public:
  // Takes a reference on each non-null argument; caching is on, the search-path stack holds
  // the empty path, and the manager listens to device events.
  CContentManager(video::IVideoDriver* videoDriver, io::IFileSystem* fileSystem, CContentProcessorsManager* processors);
  // Clears the cache and drops the three references.
  ~CContentManager() override;

  CContentManager(const CContentManager&) = delete;
  CContentManager& operator=(const CContentManager&) = delete;

  // While off, nothing new is cached; what is cached still answers requests.
  virtual void setCachingEnabled(bool enabled) { cachingEnabled = enabled; }
  virtual bool isCachingEnabled() const { return cachingEnabled; }

  // Content from a file the caller opened (and keeps), under the file's own name; no search
  // path and no alternative file. A new reference for the caller, or null.
  virtual IContentObject* loadContent(ContentType type, io::IReadFile* file);
  // The main entry; see the return rule in the source. A new reference for the caller, or null.
  IContentObject* getContent(ContentType type, const stringw& path, bool relativeToSearchPath) override;
  // Image textures of several files, each as getContent(ContentTypes::ImageTexture, path,
  // relativeToSearchPath) gives it, with the same cache entries. With caching on and an image
  // processor that loads concurrently, the images not cached yet are decoded on this thread and
  // on worker threads (see setLoadThreads), each file read whole first so that no two threads
  // share an archive's handle, and the textures are made on this thread as the decodes
  // finish. out gets one entry per path, in order: a new reference for the caller, or null.
  virtual void getImageTextures(const array<stringw>& paths, bool relativeToSearchPath, array<IContentObject*>& out);
  // Threads that decode a batch, this one included; 0 (the default) takes one per processor
  // the program may run on.
  void setLoadThreads(u32 count) { loadThreads = count; }
  u32 getLoadThreads() const { return loadThreads; }
  // A batch hands the driver a file's decoded rows in bands of about this many bytes (at least
  // one row) when both the image processor and the driver can, so no whole decoded image is
  // held beside its texture; 0 always decodes whole images.
  void setRowBandBytes(u32 bytes) { rowBandBytes = bytes; }
  u32 getRowBandBytes() const { return rowBandBytes; }
  // While on, a batch reads only the header of each file it could hand the driver in bands: the
  // texture gets its rows when it is first drawn (or locked), read again from its file then, on
  // that thread. Pages of a collection that a scene never draws are then never decoded and take
  // no memory; the first frame that draws a page pays for its decode. Off by default.
  void setDecodeWhenDrawn(bool on) { decodeWhenDrawn = on; }
  bool getDecodeWhenDrawn() const { return decodeWhenDrawn; }
  // While decodeWhenDrawn is on: a texture of the driver whose rows are read from the file when
  // it is first drawn, as a batch makes it. Null while off, or when the file or the driver cannot
  // give it so (the caller then makes the texture from the whole image).
  video::ITexture* createTextureWhenDrawn(video::IVideoDriver* driver, const stringw& sourceFile);
  // The cached object or null; no new reference.
  virtual IContentObject* findCached(ContentType type, const ContentKey& key) const;
  // Writes the object to exactly that path through the type's processor (parameter passes
  // unchanged; the image processor reads it as a const u32* quality, null meaning 100).
  virtual bool saveContent(ContentType type, IContentObject* object, const stringw& path, void* parameter);

  // False for null, while caching is off, for objects never cached (flag NotCached) and when
  // the name is present already (the entry stays). Otherwise stored and grabbed.
  virtual bool addToCache(const ContentKey& key, IContentObject* object);
  // Under the object's own key.
  virtual bool addToCache(IContentObject* object);
  // Drops the cache's reference of the object's entry and erases it; absent entries are ignored.
  virtual void removeFromCache(IContentObject* object);
  // One pass in ascending type code and name id, freeing every object only the cache holds.
  virtual void collectGarbage();
  // Drops every cached object once, whoever else holds it, and empties the cache.
  virtual void clearCache();

  void pushSearchPath(const stringw& path) override;
  // The removed entry; with only the bottom entry left, the empty string and nothing removed.
  stringw popSearchPath() override;
  const stringw& getTopSearchPath() const { return searchPaths.getLast(); }
  u32 getSearchPathCount() const { return searchPaths.size(); }

  // path resolved against the folder of the top search path.
  virtual stringw getAbsolutePath(const stringw& path) const;
  // path relative to the folder of the top search path.
  virtual stringw getRelativePath(const stringw& path) const;
  void makeRelativePath(stringw& out, const stringw& path) override { out = getRelativePath(path); }

  // After the event map: the processors of cached types update their caches, in ascending
  // priority. Answers false so the event goes on.
  bool sendEventToChildren(u32 mode, IEvent* event) override;

  // Null between a driver's removal (event 10) and its successor (event 11).
  video::IVideoDriver* getVideoDriver() const { return videoDriver; }
  io::IFileSystem* getFileSystem() const { return fileSystem; }
  CContentProcessorsManager* getProcessorsManager() const { return processors; }

  // The cache of one type, or null when nothing of it was ever cached.
  const CContentTypeCache* getCache(ContentType type) const;
  // Objects cached over all types.
  u32 getCachedCount() const;

protected:
  virtual bool onParametersApplied(CEventDeviceParametersApplied* event);
  virtual bool onVideoDriverCreated(CEventVideoDriverCreated* event);

private:
  // The texture of a file whose rows come when it is first drawn, its header read now; null when
  // the rows only come whole, the writer cannot, or the header is refused (refused set, logged).
  video::ITexture* textureWhenDrawn(video::ITextureRowWriter* writer, IContentProcessor* imageProcessor,
                                    io::IReadFile* file, bool& refused);
  // getContent after the search path was applied.
  IContentObject* getResolvedContent(ContentType type, const stringw& fullPath);
  // The file of a request: the path, else its .qimg alternative for image kinds. A new
  // reference, or null.
  io::IReadFile* openContentFile(ContentType type, const stringw& fullPath);
  // The file loaded through the processor, handed out by the return rule when it was cached.
  IContentObject* loadAndHandOut(ContentType type, const ContentKey& key, io::IReadFile* file);
  // cached: the object went into the cache, which holds its only reference. Otherwise (caching
  // off, not-cached flag, its name already cached) the caller gets the creation reference and
  // the object as it is: a clone or a grab would leave the fresh object without an owner.
  IContentObject* loadWithProcessor(ContentType type, const ContentKey& key, io::IReadFile* file, bool& cached);
  // Hands out a cached object by its flags: itself, itself with a reference, or a clone.
  IContentObject* applyReturnRule(IContentObject* object);
  CContentTypeCache* findTypeCache(ContentType type) const;
  CContentTypeCache* getOrAddTypeCache(ContentType type);

  video::IVideoDriver* videoDriver;
  io::IFileSystem* fileSystem;
  bool cachingEnabled;
  u32 loadThreads;
  u32 rowBandBytes;
  bool decodeWhenDrawn = false;
  CContentProcessorsManager* processors;
  array<stringw> searchPaths;
  // One cache per type ever cached, in ascending type code; never removed until destruction.
  array<CContentTypeCache*> caches;
};

// The type code of each loadable class, for createContent: every content class's header adds
// a specialisation, e.g. template <> struct ContentClass<CBitmapFont> { static constexpr
// ContentType type = ContentTypes::Font; };
template <typename T>
struct ContentClass;

template <>
struct ContentClass<video::CImage> {
  static constexpr ContentType type = ContentTypes::Image;
};
template <>
struct ContentClass<scene::CBaseNode> {
  static constexpr ContentType type = ContentTypes::SceneNode;
};

// getContent with the class's type code, converted to the class (null stays null). The caller
// owns the one reference of the result.
template <typename T>
T* createContent(IContentManager* manager, const stringw& path, bool relativeToSearchPath = true) {
  IContentObject* object = manager ? manager->getContent(ContentClass<T>::type, path, relativeToSearchPath) : nullptr;
  return object ? static_cast<T*>(object) : nullptr;
}

// Writes an image through the image processor; quality 0 to 100 for lossy formats.
bool saveImage(CContentManager* manager, video::CImage* image, const stringw& path, u32 quality = 100);

// Makes the device create this library's content manager and processors manager, and installs
// the processors of every kind this library owns (images, textures, atlas frames and
// collections, scene files, fonts, particle collections and emitters) with the emitter factory.
// Idempotent.
void installContentServices();

}  // namespace quarl::content
