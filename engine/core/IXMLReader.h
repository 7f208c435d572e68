// Pull parser over a whole XML document: the file is read and turned into UTF-16 once,
// then read() hands out one node at a time. Forgiving by design: it validates nothing and
// never reports an error; malformed input ends the document early or gives odd nodes.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {

class IReadFile;

enum XMLNodeType : s32 {
  EXN_NONE = 0,         // before the first read
  EXN_ELEMENT = 1,      // opening tag, also of an empty element
  EXN_ELEMENT_END = 2,  // closing tag
  EXN_TEXT = 3,
  EXN_COMMENT = 4,      // '<!' markup that is not CDATA
  EXN_CDATA = 5,
  EXN_UNKNOWN = 6       // '<?' processing instruction or declaration
};

class IXMLReader : public IReferenceCounted {
public:
  // False at the end of the document; otherwise the next node is current.
  virtual bool read() = 0;

  // Set by an opening tag written with a slash before its '>'. Text, comment, CDATA and
  // unknown nodes leave the last element's flag and attributes visible.
  virtual bool isEmptyElement() const = 0;
  virtual XMLNodeType getNodeType() const = 0;
  // Element name for elements and element ends, the content for text, comment and CDATA.
  virtual const stringw& getNodeName() const = 0;
  virtual const stringw& getNodeData() const = 0;

  virtual u32 getAttributeCount() const = 0;
  // The shared empty string when the index is out of range.
  virtual const stringw& getAttributeName(u32 index) const = 0;
  // Exact, case-sensitive match on the name; the shared empty string when absent.
  virtual const stringw& getAttributeValue(const stringw& name) const = 0;
  virtual const stringw& getAttributeValue(u32 index) const = 0;

  // The typed getters give the default only when the attribute is missing; a present value
  // is parsed even when it is not a number.
  virtual s32 getAttributeValueAsInt(u32 index, s32 defaultValue) const = 0;
  virtual s32 getAttributeValueAsInt(const stringw& name, s32 defaultValue) const = 0;
  // Decimal digits wrap modulo 2^64 instead of saturating.
  virtual s64 getAttributeValueAsInt64(u32 index, s32 defaultValue) const = 0;
  virtual s64 getAttributeValueAsInt64(const stringw& name, s32 defaultValue) const = 0;
  virtual f32 getAttributeValueAsFloat(u32 index, f32 defaultValue) const = 0;
  virtual f32 getAttributeValueAsFloat(const stringw& name, f32 defaultValue) const = 0;

  // Entity table shared by every reader: each entry is the replacement character followed by
  // the entity name after the '&', ';' included ("&amp;", "<lt;", ...).
  virtual const array<stringw>& getSpecialCharacters() const = 0;
  // Appends an entry of that form; every reader uses it from then on.
  virtual void addSpecialCharacter(const stringw& entry) = 0;
};

}  // namespace quarl::io
