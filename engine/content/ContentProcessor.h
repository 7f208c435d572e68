// A content processor turns an open file into a content object of one type code (and, for some
// types, writes one back). The content manager finds it by type code through the processors
// manager. Processors that hold driver objects listen to device events to drop and take the
// current driver; update lets them repair what the manager has cached of their type.
#pragma once

#include <memory>

#include "engine/core/ContentKey.h"
#include "engine/core/ContentManager.h"
#include "engine/core/ContentObject.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Events.h"
#include "engine/core/ReadFile.h"
#include "engine/core/Types.h"
#include "engine/core/WriteFile.h"
#include "engine/video/ImageRows.h"

namespace quarl::io {
class IFileSystem;
class IXMLReader;
class IXMLWriter;
}  // namespace quarl::io

namespace quarl::video {
class IVideoDriver;
}  // namespace quarl::video

namespace quarl::content {

class CContentManager;
class CContentTypeCache;

class IContentProcessor : public IEventHandler {
  QUARL_DECLARE_EVENT_MAP()

public:
  ~IContentProcessor() override {}

  // Processors with a lower priority update first on a device event.
  virtual s32 getPriority() const { return 0; }
  virtual ContentType getContentType() const = 0;
  // A new object with its creation reference, or null. The processor may call back into the
  // manager (nested loads, search paths, addToCache for objects registered under own names).
  virtual IContentObject* load(CContentManager* manager, io::IReadFile* file, const ContentKey& key) = 0;
  // True when load may run on worker threads, for several files at once: it then calls
  // nothing of the manager and guards whatever it shares. The manager's batch loads decode on
  // worker threads only through processors that answer true.
  virtual bool loadsConcurrently() const { return false; }
  // For image processors: whether the file is one whose decoded rows this processor gives a band
  // at a time (with the pixels load would give), so a batch never holds the whole image. True
  // with rows set, or null when the file failed (logged as load logs it); false, with the file
  // back at its position, for a file that only load reads. Rows are read as load runs: on
  // worker threads when loadsConcurrently.
  virtual bool openImageRows(io::IReadFile* file, std::unique_ptr<video::IImageRowReader>& rows) {
    (void)file;
    rows.reset();
    return false;
  }
  // parameter passes unchanged from the caller of saveContent.
  virtual bool save(CContentManager* manager, IContentObject* object, io::IWriteFile* file, void* parameter) = 0;
  // Called by the manager for every device event it receives, with its cache of this type;
  // the processor may drop and erase entries. Most processors have nothing to do.
  virtual void update(IEvent* event, CContentTypeCache& cache) {
    (void)event;
    (void)cache;
  }

  // Device events through the processors manager, to processors that listen (see
  // listenToDeviceEvents). Each answers whether it consumed the event; the base answers false.
  virtual bool onParametersApplied(CEventDeviceParametersApplied* event);
  virtual bool onVideoDriverCreated(CEventVideoDriverCreated* event);
  virtual bool onAudioDriverChanging(CEventAudioDriverChanging* event);
  virtual bool onAudioDriverCreated(CEventAudioDriverCreated* event);

protected:
  // Constructors of processors that hold a driver call this; others never hear device events.
  void listenToDeviceEvents() { addEventMask(EventCategory::Device); }
};

// A processor that makes driver objects: it holds the current video driver, lets it go when
// the device's parameters are applied and takes the one created after.
class CVideoContentProcessor : public IContentProcessor {
public:
  ~CVideoContentProcessor() override;

  video::IVideoDriver* getVideoDriver() const { return videoDriver; }

protected:
  explicit CVideoContentProcessor(video::IVideoDriver* videoDriver);

  bool onParametersApplied(CEventDeviceParametersApplied* event) override;
  bool onVideoDriverCreated(CEventVideoDriverCreated* event) override;

  video::IVideoDriver* videoDriver;
};

// XML over an open file, through the file system when the processor has one (so that its
// reader and writer are the ones in use), else directly. New references, or null.
io::IXMLReader* openXMLReader(io::IFileSystem* fileSystem, io::IReadFile* file);
io::IXMLWriter* openXMLWriter(io::IFileSystem* fileSystem, io::IWriteFile* file);

}  // namespace quarl::content
