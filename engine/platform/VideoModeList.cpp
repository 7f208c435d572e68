// Display modes, kept sorted as they are added.
#include "engine/platform/VideoModeList.h"

namespace quarl {

namespace {

// Width first, then height, then bits.
bool modeBefore(const CVideoModeList::SMode& a, const CVideoModeList::SMode& b) {
  if (a.width != b.width) return a.width < b.width;
  if (a.height != b.height) return a.height < b.height;
  return a.bits < b.bits;
}

}  // namespace

CVideoModeList::CVideoModeList()
    : desktopWidth(0), desktopHeight(0), desktopBits(0), screenWidth(0), screenHeight(0), screenBits(0) {}

void CVideoModeList::addMode(u32 width, u32 height, u32 bits) {
  const SMode mode{width, height, bits};
  // The list holds no duplicates, so placing the mode at its sorted position gives the same
  // order as appending and sorting again.
  u32 position = 0;
  while (position < modes.size() && modeBefore(modes[position], mode)) ++position;
  if (position < modes.size() && !modeBefore(mode, modes[position])) return;
  modes.insert(mode, position);
}

void CVideoModeList::setDesktop(u32 width, u32 height, u32 bits) {
  desktopWidth = width;
  desktopHeight = height;
  desktopBits = bits;
}

void CVideoModeList::setScreen(u32 width, u32 height, u32 bits) {
  screenWidth = width;
  screenHeight = height;
  screenBits = bits;
}

}  // namespace quarl
