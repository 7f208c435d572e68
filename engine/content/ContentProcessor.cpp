// The processor base: device events reach the four driver hooks through its event map.
#include "engine/content/ContentProcessor.h"

#include "engine/platform/FileSystem.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "engine/video/VideoDriver.h"

namespace quarl::content {

// Each of the four device event types is routed to its virtual hook, so a subclass that overrides
// a hook receives that event without a map of its own, provided its mask includes the Device
// category.
QUARL_BEGIN_EVENT_MAP(IContentProcessor, IEventHandler)
QUARL_EVENT_ENTRY(CEventDeviceParametersApplied, onParametersApplied)
QUARL_EVENT_ENTRY(CEventVideoDriverCreated, onVideoDriverCreated)
QUARL_EVENT_ENTRY(CEventAudioDriverChanging, onAudioDriverChanging)
QUARL_EVENT_ENTRY(CEventAudioDriverCreated, onAudioDriverCreated)
QUARL_END_EVENT_MAP()

bool IContentProcessor::onParametersApplied(CEventDeviceParametersApplied*) { return false; }
bool IContentProcessor::onVideoDriverCreated(CEventVideoDriverCreated*) { return false; }
bool IContentProcessor::onAudioDriverChanging(CEventAudioDriverChanging*) { return false; }
bool IContentProcessor::onAudioDriverCreated(CEventAudioDriverCreated*) { return false; }

// The field starts null before holdReference takes the given driver, so it never holds an
// indeterminate pointer.
CVideoContentProcessor::CVideoContentProcessor(video::IVideoDriver* driver) : videoDriver(nullptr) {
  holdReference(videoDriver, driver);
  // Without this call the processor's mask lacks the Device category, and it would keep a replaced
  // driver alive.
  listenToDeviceEvents();
}

CVideoContentProcessor::~CVideoContentProcessor() { dropAndNull(videoDriver); }

bool CVideoContentProcessor::onParametersApplied(CEventDeviceParametersApplied*) {
  // From here until the next driver is created, getVideoDriver answers null, so loads must check
  // for a missing driver.
  dropAndNull(videoDriver);
  return false;
}

bool CVideoContentProcessor::onVideoDriverCreated(CEventVideoDriverCreated* event) {
  // Answering false leaves the event unconsumed.
  holdReference(videoDriver, event->getVideoDriver());
  return false;
}

io::IXMLReader* openXMLReader(io::IFileSystem* fileSystem, io::IReadFile* file) {
  // A null file system falls back to the library's direct reader.
  return fileSystem ? fileSystem->createXMLReader(file) : io::createXMLReader(file);
}

io::IXMLWriter* openXMLWriter(io::IFileSystem* fileSystem, io::IWriteFile* file) {
  return fileSystem ? fileSystem->createXMLWriter(file) : io::createXMLWriter(file);
}

}  // namespace quarl::content
