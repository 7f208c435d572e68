// OS services over the os/ layer. The address check happens here, before anything is started,
// so no other scheme and no option-like text ever reaches the opener.
#include "engine/platform/OSServices.h"

#include "engine/platform/os/System.h"

namespace quarl {

stringw COSServices::getOperatingSystemVersion() const { return os::operatingSystemVersion(); }

void COSServices::copyToClipboard(const stringw& text) {
  if (text.empty()) return;
  os::copyToClipboard(text);
}

stringw COSServices::getTextFromClipboard() const { return os::textFromClipboard(); }

bool COSServices::getProcessorSpeedMHz(u32* mhz) const { return os::processorSpeedMHz(mhz); }

bool COSServices::getSystemMemory(u32* totalKiB, u32* availableKiB) const {
  if (!os::systemMemory(totalKiB, availableKiB)) {
    if (totalKiB) *totalKiB = 0;
    if (availableKiB) *availableKiB = 0;
  }
  return true;
}

bool COSServices::openURL(const stringc& url) {
  // Past a NUL inside the text the system would see only the head: another address.
  for (u32 i = 0; i < url.size(); ++i) {
    if (url[i] == 0) return false;
  }
  if (!os::isOpenableURL(url.c_str())) return false;
  return startOpener(url.c_str());
}

bool COSServices::startOpener(const char* url) { return os::openURL(url); }

}  // namespace quarl
