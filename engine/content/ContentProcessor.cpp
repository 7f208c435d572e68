// The processor base: device events reach the four driver hooks through its event map.
#include "engine/content/ContentProcessor.h"

namespace quarl::content {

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

}  // namespace quarl::content
