// Profiles: the store's typed values with a name, and their "Parameters" element.
#include "engine/content/Profile.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyDataFactory.h"

namespace quarl::content {

namespace {

const stringw& parametersElement() {
  static const stringw name(u"Parameters");
  return name;
}

const stringw& nameAttribute() {
  static const stringw name(u"Name");
  return name;
}

}  // namespace

CProfile::CProfile(CProfileManager* owner, const stringw& name)
    : CPropertyCollection(nullptr), name(name), owner(owner) {}

CProfile::~CProfile() {}

bool CProfile::save() { return owner && owner->saveProfile(this); }

void CProfile::addMissingDefaults(const CPropertyCollection& defaults) {
  for (u32 i = 0; i < defaults.getCount(); ++i) {
    const stringc& valueName = defaults.getNameAt(i);
    if (!hasProperty(valueName)) addProperty(valueName, defaults.getAt(i));
  }
}

// The file is outside data: a value whose type no factory knows would otherwise stay as an
// entry without a value, so it is left out and said in the log.
bool CProfile::readParameters(io::IXMLReader* reader) {
  if (!reader) return false;
  clear();
  if (reader->isEmptyElement()) return true;
  EngineServices* services = EngineServices::get();
  CPropertyDataFactory* factory = services ? services->getPropertyDataFactory() : nullptr;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == parametersElement()) break;
    if (type != io::EXN_ELEMENT) continue;
    // Copied: list values read on past this element, which replaces the reader's texts.
    const stringw valueName = reader->getAttributeValue(nameAttribute());
    // Elements without a name are no values (the "Parameters" element itself among them).
    if (valueName.empty()) continue;
    PropertyHolder value;
    if (factory) value.reset(factory->create(reader->getNodeName(), nullptr));
    if (value.isNull()) {
      CLogger::getInstance()->log(
          stringw(u"Profile value of unknown type skipped: ") + reader->getNodeName() + u" \"" + valueName + u"\"",
          ELL_WARNING);
      continue;
    }
    value->readXml(*reader);
    addProperty(stringc(valueName), value);
  }
  return true;
}

bool CProfile::writeParameters(io::IXMLWriter* writer) const {
  if (!writer) return false;
  return writeToXml(writer, false, parametersElement(), true);
}

}  // namespace quarl::content
