// Taking typed values out of a configuration file's property collection. A key that is absent
// leaves the value as it is; a key of the wrong element type gives the type's zero value,
// which stored files rely on, and a warning so that content mistakes show. A number whose text
// reads as no number ("nan", "abc"), as no int ("99999999999") or as no finite value is passed
// over with a line naming the file: the value keeps what it had.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "game/app/ConfigurationBase.h"

namespace game {

class ConfigurationReader {
public:
  // source names the file in the lines about values out of range; unreadable lists the entries
  // of the collection whose number cannot be used (none when null).
  ConfigurationReader(const quarl::CPropertyCollection& collection, std::string source,
                      const std::vector<UnreadableNumber>* unreadable = nullptr)
      : collection(collection), source(std::move(source)), unreadable(unreadable) {}

  void readInt(const char* key, quarl::s32& value) const;
  void readFloat(const char* key, quarl::f32& value) const;
  void readBool(const char* key, bool& value) const;
  void readVector2d(const char* key, quarl::vector2df& value) const;
  void readVector3d(const char* key, quarl::vector3df& value) const;
  // A price, count or time that cannot be below 0 nor above most: one outside is passed over
  // with a line naming the file, and the value keeps what it had.
  void readNonNegativeInt(const char* key, quarl::s32& value, quarl::s32 most = 2147483647) const;
  // A medal time mark in ms (isTimeMark): one outside 0 to kMaxTimingMs is passed over with a
  // line naming the file, and the value keeps what it had. Whether the file gave the key a
  // value that was taken (of another element type it is taken as zero).
  bool readTimeMark(const char* key, quarl::f32& value) const;
  // A building row whose three amounts are whole money or energy (isBuildingRowValue): a row
  // with one outside that range is passed over with a line naming the file, and keeps what it had.
  void readBuildingRow(const char* key, quarl::vector3df& value) const;
  // The value's wide text, whatever its type.
  void readStringW(const char* key, quarl::stringw& value) const;
  // The value's text, whatever its type, split at every ';'; empty pieces are kept.
  void readTextList(const char* key, quarl::array<quarl::stringc>& list) const;
  // As readTextList, but each piece trimmed of blanks, tabs and line breaks, and empty ones dropped.
  void readNameList(const char* key, quarl::array<quarl::NameId>& list) const;
  // Appends the entries of a list value, each narrowed to 8 bits; other types add nothing.
  void appendTextArray(const char* key, quarl::array<quarl::stringc>& list) const;

private:
  // Logs "<source>: <problem>", once per run for a named file.
  void report(const std::string& problem) const;
  // The entry's index, -1 when absent.
  quarl::s32 find(const char* key) const;
  // The value when it is of the expected type; null (after a warning) when it is not.
  const quarl::IPropertyData* typed(quarl::s32 index, const char* key, quarl::s32 typeId) const;
  // A value held by a property of class Data and type typeId.
  template <typename Data, typename Value>
  void readTyped(const char* key, quarl::s32 typeId, Value& value) const;
  // The text of the entry at index when its number cannot be used; null when it can.
  const std::string* unreadableText(quarl::s32 index) const;

  const quarl::CPropertyCollection& collection;
  std::string source;
  const std::vector<UnreadableNumber>* unreadable;
};

}  // namespace game
