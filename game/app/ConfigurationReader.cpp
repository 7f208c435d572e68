// Typed reads of configuration values, with the wrong-type rule in one place.
#include "game/app/ConfigurationReader_internal.h"

#include <cstdio>

#include "engine/core/Logger.h"
#include "engine/core/PropertyData.h"
#include "engine/core/PropertyDataTypes.h"
#include "game/app/ConfigurationLimits.h"
#include "game/app/ContentProblems.h"

using namespace quarl;

namespace game {

namespace {

// Names the element type a caller asked for, for the wrong-type warning; an id outside the six
// listed gives "?".
const char* expectedTypeName(s32 typeId) {
  switch (typeId) {
    case EPDT_INT: return "int";
    case EPDT_FLOAT: return "float";
    case EPDT_BOOL: return "bool";
    case EPDT_VECTOR2D: return "vector2d";
    case EPDT_VECTOR3D: return "vector3d";
    case EPDT_STRINGW_ARRAY: return "stringwArray";
    default: return "?";
  }
}

// What an unusable number of the element type is not.
const char* unusableNumberText(s32 typeId) {
  // Only int and float have their own text; every other type, the vectors included, gets the list
  // text.
  switch (typeId) {
    case EPDT_INT: return "is not a number an int holds";
    case EPDT_FLOAT: return "is not a finite number";
    default: return "is not a list of finite numbers";
  }
}

// "%g" keeps at most six significant digits, so 1234567 prints as 1.23457e+06; any float in that
// form fits the 32-byte buffer.
std::string shortText(f32 value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
  return text;
}

// ", <value> kept" for the plain kinds; vectors are too long for a line.
std::string keptText(s32 value) { return ", " + std::to_string(value) + " kept"; }
std::string keptText(f32 value) { return ", " + shortText(value) + " kept"; }
// Catches every other Value, bool included: for a bool this template is an exact match and wins
// over the promotion to s32, so no kept value is named.
template <typename Vector>
std::string keptText(const Vector&) {
  return std::string();
}

}  // namespace

// A named file goes through reportContentProblem and is logged once per run; an unnamed source is
// logged on every call, in the same "<source>: <problem>" form.
void ConfigurationReader::report(const std::string& problem) const {
  if (source != GConfigurationBase::kUnnamedSource) {
    reportContentProblem(source, problem);
    return;
  }
  CLogger::getInstance()->log(stringc((source + ": " + problem).c_str()), ELL_WARNING);
}

// A linear search of the unreadable entries by collection index; with no list given, every number
// counts as usable.
const std::string* ConfigurationReader::unreadableText(s32 index) const {
  if (!unreadable) return nullptr;
  for (const UnreadableNumber& entry : *unreadable)
    if (static_cast<s32>(entry.index) == index) return &entry.text;
  return nullptr;
}

s32 ConfigurationReader::find(const char* key) const { return collection.findIndex(stringc(key)); }

// The type id must match exactly. The warning names the found type, or "of an unknown type" when
// the holder is null, and the caller then zeroes the value.
const IPropertyData* ConfigurationReader::typed(s32 index, const char* key, s32 typeId) const {
  const PropertyHolder holder = collection.getAt(static_cast<u32>(index));
  // isKindOf also accepts 0, which no configuration type asks for.
  if (!holder.isNull() && holder->getTypeId() == typeId) return holder.get();
  std::string text = "Configuration value " + std::string(key) + " is ";
  text += holder.isNull() ? std::string("of an unknown type") : "a " + std::string(stringc(holder->getTypeName()).c_str());
  text += ", not a " + std::string(expectedTypeName(typeId)) + ": taken as zero";
  report(text);
  return nullptr;
}

template <typename Data, typename Value>
void ConfigurationReader::readTyped(const char* key, s32 typeId, Value& value) const {
  // The order matters: an absent key leaves the value alone; a wrong type zeroes it with Value()
  // (0, 0.0f, false or the zero vector) before the unreadable list is looked at; an unreadable
  // number is reported and the value kept; only a usable one is read.
  const s32 index = find(key);
  if (index < 0) return;
  const IPropertyData* data = typed(index, key, typeId);
  if (!data) {
    value = Value();
    return;
  }
  if (const std::string* text = unreadableText(index)) {
    report(std::string(key) + " \"" + *text + "\" " + unusableNumberText(typeId) + ": passed over" +
                                     keptText(value));
    return;
  }
  // The cast holds because typed() checked typeId, and each wrapper below pairs Data with its
  // matching typeId.
  value = static_cast<const Data*>(data)->getValue();
}

void ConfigurationReader::readInt(const char* key, s32& value) const { readTyped<CPropertyDataInt>(key, EPDT_INT, value); }

void ConfigurationReader::readFloat(const char* key, f32& value) const {
  readTyped<CPropertyDataFloat>(key, EPDT_FLOAT, value);
}

void ConfigurationReader::readBool(const char* key, bool& value) const { readTyped<CPropertyDataBool>(key, EPDT_BOOL, value); }

void ConfigurationReader::readVector2d(const char* key, vector2df& value) const {
  readTyped<CPropertyDataVector2d>(key, EPDT_VECTOR2D, value);
}

void ConfigurationReader::readVector3d(const char* key, vector3df& value) const {
  readTyped<CPropertyDataVector3d>(key, EPDT_VECTOR3D, value);
}

void ConfigurationReader::readNonNegativeInt(const char* key, s32& value, s32 most) const {
  // read starts from the current value, so an absent key or an unreadable number leaves it in
  // range. A wrong type gives 0, which passes. With most 20, a read of 25 logs "<key> 25 is above
  // 20: passed over, <old> kept".
  s32 read = value;
  readInt(key, read);
  if (isAmountUpTo(read, most)) {
    value = read;
    return;
  }
  const std::string bound = read < 0 ? std::string("below 0") : "above " + std::to_string(most);
  report(std::string(key) + " " + std::to_string(read) + " is " + bound + ": passed over" + keptText(value));
}

bool ConfigurationReader::readTimeMark(const char* key, f32& value) const {
  // An absent key or an unreadable number returns false; readFloat has already named the
  // unreadable text. A wrong type reads as 0, which is a valid mark, so it is taken and true is
  // returned.
  const s32 index = find(key);
  if (index < 0) return false;
  f32 read = value;
  readFloat(key, read);
  // readFloat named the text that is no number.
  if (unreadableText(index)) return false;
  if (isTimeMark(read)) {
    value = read;
    return true;
  }
  report(std::string(key) + " " + shortText(read) + " is outside 0 to " + std::to_string(kMaxTimingMs) +
                                   ": passed over" + keptText(value));
  return false;
}

void ConfigurationReader::readBuildingRow(const char* key, vector3df& value) const {
  // A row is taken only whole: one amount out of range, such as "-5;200;200", rejects all three.
  // The report quotes the entry's raw text and names no kept value.
  vector3df read = value;
  readVector3d(key, read);
  if (isBuildingRowValue(read.x) && isBuildingRowValue(read.y) && isBuildingRowValue(read.z)) {
    value = read;
    return;
  }
  const std::string text = propertyAsString(collection.getAt(static_cast<u32>(find(key)))).c_str();
  report(std::string(key) + " \"" + text + "\" holds an amount outside 0 to " +
                                   std::to_string(static_cast<s32>(kMaxBuildingRowValue)) + ": passed over");
}

void ConfigurationReader::readStringW(const char* key, stringw& value) const {
  // There is no type check: any type is turned into wide text.
  const s32 index = find(key);
  if (index < 0) return;
  value = propertyAsStringW(collection.getAt(static_cast<u32>(index)));
}

void ConfigurationReader::readTextList(const char* key, array<stringc>& list) const {
  // Replaces the list: "a;;b" gives three pieces, the middle one empty.
  const s32 index = find(key);
  if (index < 0) return;
  list = splitString(propertyAsString(collection.getAt(static_cast<u32>(index))), ';');
}

void ConfigurationReader::readNameList(const char* key, array<NameId>& list) const {
  const s32 index = find(key);
  if (index < 0) return;
  // Cleared first, so " Rain ; ;Sun" leaves exactly Rain and Sun.
  list.clear();
  for (stringc& piece : splitString(propertyAsString(collection.getAt(static_cast<u32>(index))), ';')) {
    piece.trim();
    if (!piece.empty()) list.push_back(NameId(piece));
  }
}

// Unlike the other list reads, this one appends without clearing. A wrong type warns and adds
// nothing.
void ConfigurationReader::appendTextArray(const char* key, array<stringc>& list) const {
  const s32 index = find(key);
  if (index < 0) return;
  const IPropertyData* data = typed(index, key, EPDT_STRINGW_ARRAY);
  if (!data) return;
  for (const stringw& entry : static_cast<const CPropertyDataStringWArray*>(data)->getValue()) {
    list.push_back(stringc(entry));
  }
}

}  // namespace game
