// The splash logos the game opens with, read once at start-up from "Rainholm/logo/Logos.xml":
// which images, for how long, and whether a click skips them. The logo scene takes them front
// first and removes each one it shows. Linked logos (an image, a place and a web address) are
// read and kept; nothing shows them and their address is never opened.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace game {

struct SLogoEntry {
  quarl::stringw image;
  // Display time in ms.
  quarl::s32 time = 1000;
  bool skippable = true;
};

struct SLinkedLogoEntry {
  quarl::stringw image;
  quarl::vector2df pos;
  // The low byte of each character of the file's text.
  quarl::stringc url;
};

class GLogosConfig : public virtual quarl::IReferenceCounted {
public:
  GLogosConfig() {}

  // Appends what the document holds from the reader's position to the end of "Logos". A
  // "Logo" without "Time" or "Skippable" shows for 0 ms and cannot be skipped. The caller
  // opens and releases the reader; a null reader reads nothing.
  // True when the reader reached the end of "Logos": a cut, empty or foreign file gives false
  // and keeps what it read.
  bool load(quarl::io::IXMLReader* reader);

  quarl::u32 getLogoCount() const { return logos.size(); }
  // index must be below the count.
  const SLogoEntry& getLogo(quarl::u32 index) const { return logos[index]; }
  // The following logos move down one place; ignored past the end.
  void removeLogo(quarl::u32 index);

  quarl::u32 getLinkedLogoCount() const { return linkedLogos.size(); }
  const SLinkedLogoEntry& getLinkedLogo(quarl::u32 index) const { return linkedLogos[index]; }

private:
  quarl::array<SLogoEntry> logos;
  quarl::array<SLinkedLogoEntry> linkedLogos;
};

}  // namespace game
