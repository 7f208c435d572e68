// Profiles: the store's typed values with a name, and their "Parameters" element.
#include "engine/content/Profile.h"

#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/platform/XMLWriter.h"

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

// Value names are 8-bit and go back to the file widened (sign-extended), so a name is taken
// only when the file holds it as such widened bytes that it can write again: any other would
// read as another name ("Sou\u016EdOn" as "SoundOn") or change with every save.
bool isByteName(const stringw& name) {
  for (u32 i = 0; i < name.size(); ++i) {
    const wchar unit = name[i];
    if (unit >= 0x80 && unit < 0xFF80) return false;
  }
  return io::isWritableText(name);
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
// entry without a value, so it is left out and said in the log. The values end with
// "Parameters", and the reading with the element the reader stands on: a profile whose
// "Parameters" is empty or missing must not take the next profile's values.
bool CProfile::readParameters(io::IXMLReader* reader) {
  if (!reader) return false;
  clear();
  if (reader->isEmptyElement()) return true;
  // Copied: the reader's texts change with every node.
  const stringw enclosing = reader->getNodeName();
  EngineServices* services = EngineServices::get();
  CPropertyDataFactory* factory = services ? services->getPropertyDataFactory() : nullptr;
  bool valuesEnded = false;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END) {
      const stringw& end = reader->getNodeName();
      if (end == enclosing) break;
      if (end == parametersElement()) valuesEnded = true;
      continue;
    }
    if (type != io::EXN_ELEMENT || valuesEnded) continue;
    // Copied: list values read on past this element, which replaces the reader's texts.
    const stringw valueName = reader->getAttributeValue(nameAttribute());
    // Elements without a name are no values (the "Parameters" element itself among them).
    if (valueName.empty()) continue;
    if (!isByteName(valueName)) {
      CLogger::getInstance()->log(stringw(u"Profile value with a name that cannot be kept skipped: \"") +
                                      io::toWritableText(valueName) + u"\"",
                                  ELL_WARNING);
      continue;
    }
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
