// The defaults a fresh device's settings start with.
#include "engine/platform/CreationParameters.h"

#include "engine/core/PropertyCollection.h"

namespace quarl {

void setDefaultDeviceSettings(CPropertyCollection& settings) {
  settings.setStringW(DeviceSettings::PublisherName, u"Quarl");
  settings.setStringW(DeviceSettings::TitleName, u"Quarl Title");
  settings.setStringW(DeviceSettings::TitleCaption, u"Quarl Title");
}

}  // namespace quarl
