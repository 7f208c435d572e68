// Reading the logo list.
#include "game/app/LogosConfig.h"

#include "engine/core/Math.h"

using namespace quarl;

namespace game {

bool GLogosConfig::load(io::IXMLReader* reader) {
  if (!reader) return false;
  // Names are compared exactly and nesting plays no part: a logo anywhere before the end of
  // "Logos" counts.
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"Logos") return true;
    if (type != io::EXN_ELEMENT) continue;
    const stringw& element = reader->getNodeName();
    if (element == u"Logo") {
      SLogoEntry logo;
      logo.image = reader->getAttributeValue(stringw(u"Image"));
      // The file's word is final: what it leaves out reads as 0 ms and not skippable.
      logo.time = reader->getAttributeValueAsInt(stringw(u"Time"), 0);
      logo.skippable = reader->getAttributeValue(stringw(u"Skippable")) == u"true";
      logos.push_back(logo);
    } else if (element == u"PvLogo") {
      SLinkedLogoEntry linked;
      linked.image = reader->getAttributeValue(stringw(u"Image"));
      linked.pos = parseVector2d(reader->getAttributeValue(stringw(u"Pos")));
      linked.url = stringc(reader->getAttributeValue(stringw(u"URL")));
      linkedLogos.push_back(linked);
    }
  }
  return false;
}

void GLogosConfig::removeLogo(u32 index) {
  if (index < logos.size()) logos.erase(index);
}

}  // namespace game
