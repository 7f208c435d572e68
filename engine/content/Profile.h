// One profile of the profile store: the common settings, the machine-wide settings or one
// player's progress, as named typed values with the profile's name, read and written as a
// "Parameters" element of a profile file.
#pragma once

#include "engine/core/PropertyCollection.h"
#include "engine/core/String.h"

namespace quarl::io {
class IXMLReader;
class IXMLWriter;
}  // namespace quarl::io

namespace quarl::content {

class CProfileManager;

class CProfile : public CPropertyCollection {
public:
  // Made without a content manager: values that name content stay empty.
  explicit CProfile(CProfileManager* owner, const stringw& name = stringw());
  ~CProfile() override;

  const stringw& getName() const { return name; }

  // Saves the file this profile belongs to; false without an owner (also once the store is
  // gone) or when the save fails.
  bool save();

  // Appends, in the defaults' order, each default whose name is missing here. The value object
  // is shared, not copied: setting a value replaces this profile's holder, never the default.
  void addMissingDefaults(const CPropertyCollection& defaults);

  // Replaces the values with those inside the element the reader stands on, up to the end of
  // "Parameters", and leaves the reader at the end of that element. Values of a type nobody knows, and values
  // whose name the file holds in units other than widened bytes, are skipped and logged. False
  // without a reader.
  bool readParameters(io::IXMLReader* reader);
  // "Parameters" with one element per value, each on its own line. False without a writer.
  bool writeParameters(io::IXMLWriter* writer) const;

private:
  friend class CProfileManager;

  stringw name;
  CProfileManager* owner;
};

}  // namespace quarl::content
