// The content manager: request resolution, the return rule, the cache and its collection, and
// device events passed on to the processors of cached types.
#include "engine/content/ContentManager.h"

#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/content/ContentProcessorsManager.h"
#include "engine/content/GrabIf_internal.h"
#include "engine/content/ImageTexture.h"
#include "engine/core/Logger.h"
#include "engine/core/ParallelJobs.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/Path.h"
#include "engine/platform/os/System.h"
#include "engine/video/ImageRows.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

namespace quarl::content {

namespace {

bool triesQimgAlternative(ContentType type) {
  return type == ContentTypes::Image || type == ContentTypes::ImageTexture || type == ContentTypes::AtlasTexture;
}

// Everything from the last '.' of the file name replaced by ".qimg". A dot in a folder name is
// no extension: "data.v2/Cursor" becomes "data.v2/Cursor.qimg".
stringw qimgAlternative(const stringw& path) {
  s32 cut = path.findLast(u'.');
  for (u32 i = cut < 0 ? 0 : static_cast<u32>(cut); i < path.size(); ++i) {
    if (path[i] == u'/' || path[i] == u'\\') {
      cut = -1;
      break;
    }
  }
  stringw alternative = cut < 0 ? path : path.subString(0, static_cast<u32>(cut));
  alternative += u".qimg";
  return alternative;
}

}  // namespace

CContentManager::CContentManager(video::IVideoDriver* videoDriver, io::IFileSystem* fileSystem,
                                 CContentProcessorsManager* processors)
    : videoDriver(videoDriver),
      fileSystem(fileSystem),
      cachingEnabled(true),
      loadThreads(0),
      // A quarter of a MiB: 32 rows of a 2048-pixel page, small beside the page.
      rowBandBytes(256u << 10),
      processors(processors) {
  grabIf(videoDriver);
  grabIf(fileSystem);
  grabIf(processors);
  searchPaths.push_back(stringw());
  addEventMask(EventCategory::Device);
}

CContentManager::~CContentManager() {
  clearCache();
  for (CContentTypeCache* cache : caches) delete cache;
  caches.clear();
  dropAndNull(videoDriver);
  dropAndNull(fileSystem);
  dropAndNull(processors);
}

QUARL_BEGIN_EVENT_MAP(CContentManager, IEventHandler)
QUARL_EVENT_ENTRY(CEventDeviceParametersApplied, onParametersApplied)
QUARL_EVENT_ENTRY(CEventVideoDriverCreated, onVideoDriverCreated)
QUARL_END_EVENT_MAP()

// --- requests ---

IContentObject* CContentManager::getContent(ContentType type, const stringw& path, bool relativeToSearchPath) {
  if (path.empty()) return nullptr;

  // A join with the empty bottom entry changes nothing: skip it so a cache hit builds no text
  // (even an empty string owns a buffer).
  if (relativeToSearchPath && !getTopSearchPath().empty()) return getResolvedContent(type, getAbsolutePath(path));
  return getResolvedContent(type, path);
}

IContentObject* CContentManager::getResolvedContent(ContentType type, const stringw& fullPath) {
  const ContentKey key(this, fullPath);
  if (IContentObject* cached = findCached(type, key)) return applyReturnRule(cached);

  io::IReadFile* file = openContentFile(type, fullPath);
  if (!file) return nullptr;
  IContentObject* loaded = loadAndHandOut(type, key, file);
  file->drop();
  return loaded;
}

io::IReadFile* CContentManager::openContentFile(ContentType type, const stringw& fullPath) {
  io::IReadFile* file = fileSystem ? fileSystem->createAndOpenFile(fullPath) : nullptr;
  if (!file && fileSystem && triesQimgAlternative(type))
    file = fileSystem->createAndOpenFile(qimgAlternative(fullPath));
  return file;
}

IContentObject* CContentManager::loadContent(ContentType type, io::IReadFile* file) {
  if (!file) return nullptr;
  const ContentKey key(this, file->getFileName());
  if (IContentObject* cached = findCached(type, key)) return applyReturnRule(cached);
  return loadAndHandOut(type, key, file);
}

IContentObject* CContentManager::loadAndHandOut(ContentType type, const ContentKey& key, io::IReadFile* file) {
  bool added = false;
  IContentObject* loaded = loadWithProcessor(type, key, file, added);
  return added ? applyReturnRule(loaded) : loaded;
}

// --- batches ---

namespace {

// One image of a batch: read on the caller's thread, decoded on any, finished on the caller's.
// A banded one (rows set) has its texture made up front and gets its rows band by band.
struct SImageJob {
  u32 slot;
  ContentKey textureKey;
  ContentKey imageKey;
  // The file's bytes in memory, under the file's name.
  io::IReadFile* file;
  IContentObject* image;
  std::unique_ptr<video::IImageRowReader> rows;
  video::ITexture* texture;
  // Set by the decoding thread before it posts the job's end.
  bool rowsFailed;
  // Set by the caller's thread.
  bool writeFailed;
};

// The rest of the file from its position, in memory under the same name; null (logged) when it
// does not read whole.
io::IReadFile* readWhole(io::IReadFile* file) {
  const s32 size = file->getSize() - file->getPos();
  u8* bytes = size >= 0 ? new (std::nothrow) u8[size > 0 ? size : 1] : nullptr;
  if (bytes && file->read(bytes, size) == size) return io::createMemoryReadFile(bytes, size, file->getFileName(), true);
  delete[] bytes;
  CLogger::getInstance()->log(stringw(u"Can't read file: ") + file->getFileName(), ELL_ERROR);
  return nullptr;
}

// A page whose rows are read when the driver first needs them: its file is opened again then, on
// that thread, and read a band at a time into the texture.
class CRowsFromFile : public video::ITextureRowSource {
public:
  CRowsFromFile(io::IFileSystem* fileSystem, IContentProcessor* imageProcessor, const stringw& fileName, u32 bandBytes)
      : fileSystem(fileSystem), imageProcessor(imageProcessor), fileName(fileName), bandBytes(bandBytes) {
    fileSystem->grab();
    imageProcessor->grab();
  }
  ~CRowsFromFile() override {
    fileSystem->drop();
    imageProcessor->drop();
  }

  bool writeRows(video::ITextureRowWriter* writer, video::ITexture* texture) override {
    const dimension2d<u32> size = texture->getImageSize();
    const u32 pitch = size.width * video::getBytesPerPixel(texture->getColorFormat());
    if (pitch == 0) return false;
    const u32 bandRows = bandBytes / pitch > 1 ? bandBytes / pitch : 1;
    std::unique_ptr<u8[]> band(new (std::nothrow) u8[static_cast<size_t>(bandRows) * pitch]);
    if (!band) return false;

    u32 row = 0;
    io::IReadFile* file = fileSystem->createAndOpenFile(fileName);
    if (file) {
      std::unique_ptr<video::IImageRowReader> rows;
      // The file may have changed since its header was read: only rows that still fit are taken.
      if (imageProcessor->openImageRows(file, rows) && rows && rows->getSize() == size &&
          rows->getColorFormat() == texture->getColorFormat() && rows->getRowBytes() == pitch) {
        while (row < size.height) {
          const u32 count = bandRows < size.height - row ? bandRows : size.height - row;
          if (!rows->readRows(band.get(), count, pitch) ||
              !writer->writeTextureRows(texture, row, count, band.get(), pitch))
            break;
          row += count;
        }
      }
      // The reader reads from the file: it goes first.
      rows.reset();
      file->drop();
    }
    if (row == size.height) return true;
    CLogger::getInstance()->log(stringw(u"Can't load image: ") + fileName, 2);
    std::memset(band.get(), 0, static_cast<size_t>(bandRows) * pitch);
    for (; row < size.height; row += bandRows)
      writer->writeTextureRows(texture, row, bandRows < size.height - row ? bandRows : size.height - row, band.get(),
                               pitch);
    return false;
  }

private:
  io::IFileSystem* fileSystem;
  IContentProcessor* imageProcessor;
  stringw fileName;
  u32 bandBytes;
};

// Rows of one banded job that a decoding thread filled; null rows mark the job's end (every
// band of it came before).
struct SRowBand {
  u32 job;
  u32 firstRow;
  u32 rowCount;
  u8* rows;
};

// The jobs on helper threads that decode, while this thread alone talks to the driver: it writes
// each band as it comes and finishes each job after its last band. A few band buffers per helper,
// filling while others wait for the driver, bound the memory in flight (a helper waits for a free
// one) and let a helper go on while this thread is not scheduled. Without any helper thread this thread does it all, one job after another.
void runBandedJobs(std::vector<SImageJob>& jobs, u32 helpers, size_t bandBytes, video::ITextureRowWriter* writer,
                   const std::function<void(u32)>& decodeWhole, const std::function<void(u32)>& finish) {
  const u32 count = static_cast<u32>(jobs.size());
  size_t bufferBytes = bandBytes;
  for (const SImageJob& job : jobs)
    if (job.rows && job.rows->getRowBytes() > bufferBytes) bufferBytes = job.rows->getRowBytes();
  helpers = helpers < count ? helpers : count;
  std::vector<std::unique_ptr<u8[]>> buffers;

  std::mutex mutex;
  std::condition_variable toCaller;
  std::condition_variable toHelpers;
  std::vector<SRowBand> ready;
  std::size_t readyRead = 0;
  std::vector<u8*> freeBuffers;
  u32 next = 0;

  auto writeBand = [&](const SRowBand& band) {
    SImageJob& job = jobs[band.job];
    if (!writer->writeTextureRows(job.texture, band.firstRow, band.rowCount, band.rows, job.rows->getRowBytes()))
      job.writeFailed = true;
  };
  // Called with the lock held; gives it up while decoding.
  auto decodeJob = [&](std::unique_lock<std::mutex>& lock, u32 j, bool inline_) {
    SImageJob& job = jobs[j];
    if (!job.rows) {
      lock.unlock();
      decodeWhole(j);
      lock.lock();
      return;
    }
    const u32 height = job.rows->getSize().height;
    const u32 pitch = job.rows->getRowBytes();
    const u32 bandRows = bufferBytes / pitch > 1 ? static_cast<u32>(bufferBytes / pitch) : 1;
    bool ok = true;
    for (u32 row = 0; row < height && ok;) {
      toHelpers.wait(lock, [&] { return !freeBuffers.empty(); });
      u8* buffer = freeBuffers.back();
      freeBuffers.pop_back();
      const u32 rowCount = bandRows < height - row ? bandRows : height - row;
      lock.unlock();
      ok = job.rows->readRows(buffer, rowCount, pitch);
      if (ok && inline_) writeBand({j, row, rowCount, buffer});
      lock.lock();
      if (ok && !inline_) {
        ready.push_back({j, row, rowCount, buffer});
        toCaller.notify_one();
      } else {
        freeBuffers.push_back(buffer);
      }
      row += rowCount;
    }
    job.rowsFailed = !ok;
  };

  auto helper = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    while (next < count) {
      const u32 j = next++;
      decodeJob(lock, j, false);
      ready.push_back({j, 0, 0, nullptr});
      toCaller.notify_one();
    }
  };

  std::vector<std::thread> pool;
  {
    // The buffers exist before any helper looks for one.
    const std::lock_guard<std::mutex> lock(mutex);
    const u32 bufferCount = 4 * (helpers ? helpers : 1);
    for (u32 i = 0; i < bufferCount; ++i) {
      buffers.emplace_back(new u8[bufferBytes]);
      freeBuffers.push_back(buffers.back().get());
    }
    pool = startHelperThreads(helpers, helper);
  }

  std::unique_lock<std::mutex> lock(mutex);
  if (pool.empty()) {
    for (u32 j = 0; j < count; ++j) {
      decodeJob(lock, j, true);
      lock.unlock();
      finish(j);
      lock.lock();
    }
    return;
  }
  for (u32 ended = 0; ended < count;) {
    toCaller.wait(lock, [&] { return readyRead < ready.size(); });
    const SRowBand band = ready[readyRead++];
    if (readyRead == ready.size()) {
      ready.clear();
      readyRead = 0;
    }
    lock.unlock();
    if (band.rows) {
      writeBand(band);
    } else {
      finish(band.job);
      ++ended;
    }
    lock.lock();
    if (band.rows) {
      freeBuffers.push_back(band.rows);
      toHelpers.notify_one();
    }
  }
  lock.unlock();
  for (std::thread& thread : pool) thread.join();
}

}  // namespace

void CContentManager::getImageTextures(const array<stringw>& paths, bool relativeToSearchPath,
                                       array<IContentObject*>& out) {
  out.clear();
  out.reallocate(paths.size());
  IContentProcessor* imageProcessor = processors ? processors->findProcessor(ContentTypes::Image) : nullptr;
  const bool concurrent = cachingEnabled && fileSystem && imageProcessor && imageProcessor->loadsConcurrently();
  const bool join = relativeToSearchPath && !getTopSearchPath().empty();
  // Bands go straight into driver textures, which the texture processor would make from the
  // decoded image otherwise: only for the one it would use.
  video::ITextureRowWriter* rowWriter =
      rowBandBytes && processors && processors->findProcessor(ContentTypes::ImageTexture)
          ? dynamic_cast<video::ITextureRowWriter*>(videoDriver)
          : nullptr;

  // A texture made here is cached and handed out as a load through the manager would be.
  auto handOutTexture = [&](u32 slot, const ContentKey& key, const stringw& fileName, video::ITexture* texture) {
    IContentObject* made = new CImageTexture(key, fileName, texture);
    const bool cached = addToCache(made);
    if (cached) made->drop();
    out[slot] = cached ? applyReturnRule(made) : made;
  };
  std::vector<SImageJob> jobs;
  // Slots whose texture an earlier job of the batch makes: answered from the cache after it.
  std::vector<SImageJob> twins;
  u32 banded = 0;
  for (u32 i = 0; i < paths.size(); ++i) {
    out.push_back(nullptr);
    if (paths[i].empty()) continue;
    const stringw fullPath = join ? getAbsolutePath(paths[i]) : paths[i];
    if (!concurrent) {
      out[i] = getResolvedContent(ContentTypes::ImageTexture, fullPath);
      continue;
    }
    const ContentKey key(this, fullPath);
    if (IContentObject* cached = findCached(ContentTypes::ImageTexture, key)) {
      out[i] = applyReturnRule(cached);
      continue;
    }
    bool twin = false;
    for (u32 j = 0; j < jobs.size() && !twin; ++j) twin = jobs[j].textureKey.getNameId() == key.getNameId();
    if (twin) {
      twins.push_back({i, key, key, nullptr, nullptr, nullptr, nullptr, false, false});
      continue;
    }
    io::IReadFile* file = openContentFile(ContentTypes::ImageTexture, fullPath);
    if (!file) continue;
    const ContentKey imageKey(this, file->getFileName());
    // A cached image needs no decode: the texture processor takes it from the cache.
    if (findCached(ContentTypes::Image, imageKey)) {
      out[i] = loadAndHandOut(ContentTypes::ImageTexture, key, file);
      file->drop();
      continue;
    }
    if (decodeWhenDrawn && rowWriter) {
      const s32 start = file->getPos();
      // Refused at its header, and logged: no texture, as a failed load gives none.
      bool refused = false;
      video::ITexture* texture = textureWhenDrawn(rowWriter, imageProcessor, file, refused);
      if (texture) {
        handOutTexture(i, key, file->getFileName(), texture);
        texture->drop();
      }
      if (texture || refused) {
        file->drop();
        continue;
      }
      file->seek(start);
    }
    if (io::IReadFile* inMemory = readWhole(file)) {
      std::unique_ptr<video::IImageRowReader> rows;
      video::ITexture* texture = nullptr;
      if (rowWriter && imageProcessor->openImageRows(inMemory, rows)) {
        if (!rows) {
          // Refused at its header, and logged: no texture, as a failed load gives none.
          inMemory->drop();
          file->drop();
          continue;
        }
        if (rows->readsInBands()) texture = rowWriter->createTextureForRows(rows->getSize(), rows->getColorFormat());
        if (!texture) {
          rows.reset();
          inMemory->seek(0);
        }
      }
      if (texture) ++banded;
      jobs.push_back({i, key, imageKey, inMemory, nullptr, std::move(rows), texture, false, false});
    }
    file->drop();
  }

  auto decodeWhole = [&](u32 j) { jobs[j].image = imageProcessor->load(this, jobs[j].file, jobs[j].imageKey); };
  auto finish = [&](u32 j) {
    SImageJob& job = jobs[j];
    if (job.rows) {
      // The reader reads from the file: it goes first.
      const bool whole = !job.rowsFailed && !job.writeFailed;
      job.rows.reset();
      if (whole) {
        handOutTexture(job.slot, job.textureKey, job.file->getFileName(), job.texture);
      } else {
        CLogger::getInstance()->log(stringw(u"Can't load image: ") + job.file->getFileName(), 2);
      }
      job.texture->drop();
    } else if (job.image) {
      // Cached as a load through the manager caches it, where the texture processor finds it.
      addToCache(job.image);
      job.image->drop();
      out[job.slot] = loadAndHandOut(ContentTypes::ImageTexture, job.textureKey, job.file);
    }
    job.file->drop();
  };
  const u32 threads = loadThreads ? loadThreads : os::processorsAvailable();
  if (banded == 0)
    runParallelJobs(static_cast<u32>(jobs.size()), threads - 1, decodeWhole, finish);
  else
    // This thread writes bands and finishes jobs, mostly waiting: every thread allowed decodes.
    runBandedJobs(jobs, threads, rowBandBytes, rowWriter, decodeWhole, finish);
  for (const SImageJob& twin : twins) {
    IContentObject* cached = findCached(ContentTypes::ImageTexture, twin.textureKey);
    out[twin.slot] = cached ? applyReturnRule(cached) : nullptr;
  }
}

video::ITexture* CContentManager::textureWhenDrawn(video::ITextureRowWriter* writer, IContentProcessor* imageProcessor,
                                                  io::IReadFile* file, bool& refused) {
  std::unique_ptr<video::IImageRowReader> rows;
  const bool taken = imageProcessor->openImageRows(file, rows);
  refused = taken && !rows;
  if (!rows || !rows->readsInBands() || !rowBandBytes || !fileSystem) return nullptr;
  CRowsFromFile* source = new CRowsFromFile(fileSystem, imageProcessor, file->getFileName(), rowBandBytes);
  video::ITexture* texture = writer->createTextureForRows(rows->getSize(), rows->getColorFormat(), source);
  source->drop();
  return texture;
}

video::ITexture* CContentManager::createTextureWhenDrawn(video::IVideoDriver* driver, const stringw& sourceFile) {
  video::ITextureRowWriter* writer = dynamic_cast<video::ITextureRowWriter*>(driver);
  IContentProcessor* imageProcessor = processors ? processors->findProcessor(ContentTypes::Image) : nullptr;
  if (!decodeWhenDrawn || !writer || !imageProcessor || !fileSystem) return nullptr;
  io::IReadFile* file = fileSystem->createAndOpenFile(sourceFile);
  if (!file) return nullptr;
  bool refused = false;
  video::ITexture* texture = textureWhenDrawn(writer, imageProcessor, file, refused);
  file->drop();
  return texture;
}

IContentObject* CContentManager::loadWithProcessor(ContentType type, const ContentKey& key, io::IReadFile* file,
                                                   bool& cached) {
  cached = false;
  IContentProcessor* processor = processors ? processors->findProcessor(type) : nullptr;
  if (!processor) {
    stringc text("CContentManager: ");
    text += "IContentProcessor for the content ";
    text += stringc(file->getFileName());
    text += " and type #";
    text += stringc(type);
    text += " not found";
    CLogger::getInstance()->logTrace(text, 2);
    return nullptr;
  }

  IContentObject* object = processor->load(this, file, key);
  // On success the cache's reference is the only one left; otherwise the creation reference
  // passes to the caller.
  cached = addToCache(object);
  if (cached) object->drop();
  return object;
}

IContentObject* CContentManager::applyReturnRule(IContentObject* object) {
  const u32 flags = object->getContentFlags();
  if (flags & ContentFlags::NotCached) return object;
  if (flags & ContentFlags::Shared) {
    object->grab();
    return object;
  }
  return object->cloneContent();
}

bool CContentManager::saveContent(ContentType type, IContentObject* object, const stringw& path, void* parameter) {
  IContentProcessor* processor = processors ? processors->findProcessor(type) : nullptr;
  if (!processor) {
    stringc text("CContentManager: ");
    text += "IContentProcessor for saving the content ";
    text += stringc(path);
    text += " of type #";
    text += stringc(type);
    text += " not found";
    CLogger::getInstance()->logTrace(text, 2);
    return false;
  }
  io::IWriteFile* file = fileSystem ? fileSystem->createAndWriteFile(path, false) : nullptr;
  if (!file) return false;
  const bool saved = processor->save(this, object, file, parameter);
  file->drop();
  return saved;
}

// --- the cache ---

CContentTypeCache* CContentManager::findTypeCache(ContentType type) const {
  for (CContentTypeCache* cache : caches)
    if (cache->getContentType() == type) return cache;
  return nullptr;
}

CContentTypeCache* CContentManager::getOrAddTypeCache(ContentType type) {
  u32 index = 0;
  while (index < caches.size() && caches[index]->getContentType() < type) ++index;
  if (index < caches.size() && caches[index]->getContentType() == type) return caches[index];
  CContentTypeCache* cache = new CContentTypeCache(type);
  caches.insert(cache, index);
  return cache;
}

const CContentTypeCache* CContentManager::getCache(ContentType type) const { return findTypeCache(type); }

u32 CContentManager::getCachedCount() const {
  u32 count = 0;
  for (const CContentTypeCache* cache : caches) count += cache->size();
  return count;
}

IContentObject* CContentManager::findCached(ContentType type, const ContentKey& key) const {
  const CContentTypeCache* cache = findTypeCache(type);
  return cache ? cache->find(static_cast<u32>(key.getNameId())) : nullptr;
}

bool CContentManager::addToCache(const ContentKey& key, IContentObject* object) {
  if (!object || !cachingEnabled || (object->getContentFlags() & ContentFlags::NotCached)) return false;
  CContentTypeCache* cache = getOrAddTypeCache(object->getContentType());
  if (!cache->insert(static_cast<u32>(key.getNameId()), object)) return false;
  object->grab();
  return true;
}

bool CContentManager::addToCache(IContentObject* object) {
  if (!object) return false;
  return addToCache(object->getContentKey(), object);
}

void CContentManager::removeFromCache(IContentObject* object) {
  if (!object) return;
  CContentTypeCache* cache = findTypeCache(object->getContentType());
  if (!cache) return;
  const s32 index = cache->indexOf(static_cast<u32>(object->getContentKey().getNameId()));
  if (index < 0) return;
  IContentObject* stored = (*cache)[static_cast<u32>(index)].object;
  cache->erase(static_cast<u32>(index));
  stored->drop();
}

void CContentManager::collectGarbage() {
  // By index on purpose: a freed object may release others, which only lowers counts; nothing
  // is added to or erased from the cache behind the pass.
  for (u32 c = 0; c < caches.size(); ++c) {
    CContentTypeCache& cache = *caches[c];
    u32 i = 0;
    while (i < cache.size()) {
      IContentObject* object = cache[i].object;
      if (object->getReferenceCount() == 1) {
        cache.erase(i);
        object->drop();
      } else {
        ++i;
      }
    }
  }
}

void CContentManager::clearCache() {
  for (CContentTypeCache* cache : caches) cache->dropAll();
}

// --- search paths ---

void CContentManager::pushSearchPath(const stringw& path) { searchPaths.push_back(path); }

stringw CContentManager::popSearchPath() {
  if (searchPaths.size() < 2) return stringw();
  stringw top = searchPaths.getLast();
  searchPaths.erase(searchPaths.size() - 1);
  return top;
}

stringw CContentManager::getAbsolutePath(const stringw& path) const {
  return io::resolvePath(getTopSearchPath(), path);
}

stringw CContentManager::getRelativePath(const stringw& path) const {
  return io::makeRelativePath(getTopSearchPath(), path);
}

// --- device events ---

bool CContentManager::onParametersApplied(CEventDeviceParametersApplied*) {
  dropAndNull(videoDriver);
  return false;
}

bool CContentManager::onVideoDriverCreated(CEventVideoDriverCreated* event) {
  video::IVideoDriver* created = event->getVideoDriver();
  grabIf(created);
  dropAndNull(videoDriver);
  videoDriver = created;
  return false;
}

bool CContentManager::sendEventToChildren(u32, IEvent* event) {
  if (!processors) return false;
  struct Update {
    IContentProcessor* processor;
    CContentTypeCache* cache;
    s32 priority;
  };
  array<Update> updates;
  for (CContentTypeCache* cache : caches) {
    if (cache->empty()) continue;
    IContentProcessor* processor = processors->findProcessor(cache->getContentType());
    if (processor) updates.push_back({processor, cache, processor->getPriority()});
  }
  // Insertion sort: a handful of entries, and equal priorities keep the order of their codes.
  for (u32 i = 1; i < updates.size(); ++i) {
    const Update moving = updates[i];
    u32 j = i;
    while (j > 0 && updates[j - 1].priority > moving.priority) {
      updates[j] = updates[j - 1];
      --j;
    }
    updates[j] = moving;
  }
  for (const Update& update : updates) update.processor->update(event, *update.cache);
  return false;
}

}  // namespace quarl::content
