// Writes XML as UTF-16 little-endian text with a byte-order mark. A thin formatter: it
// keeps an indentation depth, writes each call's output at once and leaves line breaks
// to the caller.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {

// Every operation does nothing on a writer without a file, or with a null name or text.
class IXMLWriter : public IReferenceCounted {
public:
  // Byte-order mark, the version declaration and a line break.
  virtual void writeXMLHeader() = 0;
  // One attribute per index below both counts. A non-empty element raises the depth.
  virtual void writeElement(const wchar* name, bool empty, const array<stringw>& attrNames,
                            const array<stringw>& attrValues) = 0;
  // Writes each pair whose name and value are both given, in order.
  virtual void writeElement(const wchar* name, bool empty = false, const wchar* attr1Name = nullptr,
                            const wchar* attr1Value = nullptr, const wchar* attr2Name = nullptr,
                            const wchar* attr2Value = nullptr, const wchar* attr3Name = nullptr,
                            const wchar* attr3Value = nullptr, const wchar* attr4Name = nullptr,
                            const wchar* attr4Value = nullptr, const wchar* attr5Name = nullptr,
                            const wchar* attr5Value = nullptr) = 0;
  virtual void writeComment(const wchar* comment) = 0;
  // Lowers the depth; after text it follows the text on the same line.
  virtual void writeClosingTag(const wchar* name) = 0;
  // Escapes & < > " ' CR and LF, as attribute values are; a unit that XML 1.0 cannot hold
  // (a control other than tab, U+FFFE, U+FFFF, half a surrogate pair) becomes U+FFFD.
  virtual void writeText(const wchar* text) = 0;
  // "\r\n"
  virtual void writeLineBreak() = 0;

  // True once the file took fewer bytes than asked (nothing is written after that), or when
  // the writer has no file. A caller must not put such a document in place of a good one.
  virtual bool hasFailed() const = 0;
};

}  // namespace quarl::io
