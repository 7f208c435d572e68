// The XML pull parser: encoding detection and conversion to UTF-16, then a pointer walk over
// that zero-terminated text. Files come from outside, so every scan stops at the terminator:
// whatever the input, no step ever moves past it.
#include "engine/platform/XMLReader.h"

#include <cstring>

#include "engine/core/ReadFile.h"

namespace quarl::io {

namespace {

// Shared by all readers; addSpecialCharacter extends it for everyone.
array<stringw>& specialCharacters() {
  static array<stringw> table = [] {
    array<stringw> t;
    t.push_back(stringw(u"&amp;"));
    t.push_back(stringw(u"<lt;"));
    t.push_back(stringw(u">gt;"));
    t.push_back(stringw(u"\"quot;"));
    t.push_back(stringw(u"'apos;"));
    t.push_back(stringw(u"\r#xD;"));
    t.push_back(stringw(u"\n#xA;"));
    return t;
  }();
  return table;
}

bool isWhiteSpace(wchar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Replaces the table's entities in one pass; the output is never scanned again, so "&amp;lt;"
// reads as "&lt;". Unknown entities stay as written. An entity never gets longer than what
// replaces it, so the text is copied into out's own buffer (reused between nodes) and
// compacted there.
void replaceSpecialCharacters(stringw& out, const wchar* text, u32 length) {
  out.assign(text, length);
  u32 scan = 0;
  while (scan < length && text[scan] != u'&') ++scan;
  if (scan == length) return;

  const array<stringw>& table = specialCharacters();
  u32 copied = 0;
  u32 written = 0;
  while (scan + 2 < length) {
    if (text[scan] != u'&') {
      ++scan;
      continue;
    }
    const u32 available = length - scan - 1;
    const stringw* hit = nullptr;
    for (u32 i = 0; i < table.size() && !hit; ++i) {
      const stringw& entry = table[i];
      const u32 nameLength = entry.size() - 1;
      if (nameLength <= available &&
          std::memcmp(text + scan + 1, entry.c_str() + 1, nameLength * sizeof(wchar)) == 0)
        hit = &entry;
    }
    if (hit) {
      for (u32 i = copied; i < scan; ++i) out[written++] = text[i];
      out[written++] = hit->c_str()[0];
      scan += 1 + (hit->size() - 1);
      copied = scan;
    } else {
      ++scan;
    }
  }
  for (u32 i = copied; i < length; ++i) out[written++] = text[i];
  out.erase(written, length - written);
}

// Optional sign and decimal digits with no overflow check: the value wraps modulo 2^64.
s64 parseInt64(const wchar* text) {
  if (!text) return 0;
  bool negative = false;
  if (*text == u'-') {
    negative = true;
    ++text;
  } else if (*text == u'+') {
    ++text;
  }
  u64 value = 0;
  while (*text >= u'0' && *text <= u'9') {
    value = value * 10u + static_cast<u64>(*text - u'0');
    ++text;
  }
  if (negative) value = 0u - value;
  return static_cast<s64>(value);
}

struct SAttribute {
  stringw name;
  stringw value;
};

class CXMLReader : public IXMLReader {
public:
  explicit CXMLReader(IReadFile* file) {
    specialCharacters();  // the first reader builds the shared table
    if (file) load(file);
    position = textBegin;
  }

  ~CXMLReader() override { delete[] textData; }

  CXMLReader(const CXMLReader&) = delete;
  CXMLReader& operator=(const CXMLReader&) = delete;

  bool read() override {
    if (!position || position >= textBegin + textSize || *position == 0) return false;
    parseCurrentNode();
    return true;
  }

  bool isEmptyElement() const override { return emptyElement; }
  XMLNodeType getNodeType() const override { return nodeType; }
  const stringw& getNodeName() const override { return nodeName; }
  const stringw& getNodeData() const override { return nodeName; }

  u32 getAttributeCount() const override { return attributeCount; }

  const stringw& getAttributeName(u32 index) const override {
    return index < attributeCount ? attributes[index].name : getEmptyStringW();
  }

  const stringw& getAttributeValue(const stringw& name) const override {
    const SAttribute* attribute = findAttribute(name);
    return attribute ? attribute->value : getEmptyStringW();
  }

  const stringw& getAttributeValue(u32 index) const override {
    return index < attributeCount ? attributes[index].value : getEmptyStringW();
  }

  s32 getAttributeValueAsInt(u32 index, s32 defaultValue) const override {
    if (index >= attributeCount) return defaultValue;
    return parseInt(attributes[index].value.c_str(), nullptr);
  }

  s32 getAttributeValueAsInt(const stringw& name, s32 defaultValue) const override {
    const SAttribute* attribute = findAttribute(name);
    return attribute ? parseInt(attribute->value.c_str(), nullptr) : defaultValue;
  }

  s64 getAttributeValueAsInt64(u32 index, s32 defaultValue) const override {
    if (index >= attributeCount) return defaultValue;
    return parseInt64(attributes[index].value.c_str());
  }

  s64 getAttributeValueAsInt64(const stringw& name, s32 defaultValue) const override {
    const SAttribute* attribute = findAttribute(name);
    return attribute ? parseInt64(attribute->value.c_str()) : defaultValue;
  }

  f32 getAttributeValueAsFloat(u32 index, f32 defaultValue) const override {
    if (index >= attributeCount) return defaultValue;
    f32 value = 0.0f;
    parseFloat(attributes[index].value.c_str(), value);
    return value;
  }

  f32 getAttributeValueAsFloat(const stringw& name, f32 defaultValue) const override {
    const SAttribute* attribute = findAttribute(name);
    if (!attribute) return defaultValue;
    f32 value = 0.0f;
    parseFloat(attribute->value.c_str(), value);
    return value;
  }

  const array<stringw>& getSpecialCharacters() const override { return specialCharacters(); }

  void addSpecialCharacter(const stringw& entry) override {
    // An entry without an entity name would match every '&'.
    if (entry.size() < 2) return;
    specialCharacters().push_back(entry);
  }

private:
  const SAttribute* findAttribute(const stringw& name) const {
    if (name.empty()) return nullptr;
    for (u32 i = 0; i < attributeCount; ++i)
      if (attributes[i].name == name) return &attributes[i];
    return nullptr;
  }

  // Reads the file and leaves textData holding UTF-16 with a zero at textBegin[textSize].
  void load(IReadFile* file) {
    const s32 fileSize = file->getSize();
    if (fileSize <= 0) return;
    const u32 size = static_cast<u32>(fileSize);

    // Allocated in 16-bit units so that UTF-16 little-endian text is used in place; the four
    // zero bytes past the data terminate every encoding.
    const u32 units = (size + 5) / 2;
    wchar* raw = new wchar[units];
    std::memset(raw, 0, static_cast<std::size_t>(units) * sizeof(wchar));
    if (file->read(raw, fileSize) != fileSize) {
      delete[] raw;
      return;
    }
    const u8* bytes = reinterpret_cast<const u8*>(raw);

    if (size >= 4 && bytes[0] == 0x00 && bytes[1] == 0x00 && bytes[2] == 0xFE && bytes[3] == 0xFF) {
      convertUtf32(bytes, size, true);
      delete[] raw;
    } else if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0x00 && bytes[3] == 0x00) {
      convertUtf32(bytes, size, false);
      delete[] raw;
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
      useUtf16(raw, size, true);
    } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
      useUtf16(raw, size, false);
    } else if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
      convertUtf8(bytes + 3, size - 3);
      delete[] raw;
    } else {
      convert8Bit(bytes, size);
      delete[] raw;
    }
  }

  // Each unit keeps its low 16 bits: no surrogate pairs are formed.
  void convertUtf32(const u8* bytes, u32 size, bool bigEndian) {
    const u32 count = (size - 4) / 4;
    textData = new wchar[count + 1];
    for (u32 i = 0; i < count; ++i) {
      const u8* b = bytes + 4 + 4 * i;
      textData[i] = bigEndian ? static_cast<wchar>((b[2] << 8) | b[3]) : static_cast<wchar>((b[1] << 8) | b[0]);
    }
    textData[count] = 0;
    textBegin = textData;
    textSize = count;
  }

  void useUtf16(wchar* raw, u32 size, bool bigEndian) {
    textData = raw;
    textBegin = raw + 1;
    textSize = (size - 2) / 2;
    if (bigEndian) {
      for (u32 i = 0; i < textSize; ++i)
        textBegin[i] = static_cast<wchar>((textBegin[i] >> 8) | (textBegin[i] << 8));
    }
    // Drops the unpaired last byte of an odd-sized file.
    textBegin[textSize] = 0;
  }

  // One character per byte that is not a continuation byte, so the count is known up front.
  // A lead byte takes its value from the bytes after it without checking that they are
  // continuation bytes; those are skipped when the walk reaches them. A sequence cut off by
  // the end of the text ends the text there.
  void convertUtf8(const u8* bytes, u32 size) {
    u32 length = 0;
    u32 count = 0;
    while (length < size && bytes[length] != 0) {
      if (bytes[length] < 0x80 || bytes[length] > 0xBF) ++count;
      ++length;
    }
    textData = new wchar[count + 1];
    u32 out = 0;
    for (u32 i = 0; i < length; ++i) {
      const u8 lead = bytes[i];
      const u32 left = length - i - 1;
      wchar c;
      if (lead < 0x80) {
        c = lead;
      } else if (lead < 0xC0) {
        continue;
      } else if (lead < 0xE0) {
        if (left < 1) break;
        c = static_cast<wchar>(((lead & 0x1F) << 6) | (bytes[i + 1] & 0x3F));
      } else if (lead < 0xF0) {
        if (left < 2) break;
        c = static_cast<wchar>(((lead & 0x0F) << 12) | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F));
      } else if (lead < 0xF8) {
        if (left < 3) break;
        c = u'?';  // beyond the 16-bit range
      } else {
        c = u'?';  // not a UTF-8 lead byte at all
      }
      textData[out++] = c;
    }
    textData[out] = 0;
    textBegin = textData;
    textSize = out;
  }

  // No mark: ISO 8859-1, each byte the character of the same value, up to the first zero byte.
  void convert8Bit(const u8* bytes, u32 size) {
    u32 length = 0;
    while (length < size && bytes[length] != 0) ++length;
    textData = new wchar[length + 1];
    for (u32 i = 0; i < length; ++i) textData[i] = bytes[i];
    textData[length] = 0;
    textBegin = textData;
    textSize = length;
  }

  void parseCurrentNode() {
    const wchar* start = position;
    while (*position && *position != u'<') ++position;
    // Text after the last tag is never reported; the current node stays as it was.
    if (!*position) return;

    if (position > start && setText(start, position)) return;

    ++position;
    switch (*position) {
      case u'/':
        parseClosingElement();
        break;
      case u'?':
        ignoreDefinition();
        break;
      case u'!':
        if (position[1] == u'[')
          parseCData();
        else
          parseComment();
        break;
      default:
        parseOpeningElement();
        break;
    }
  }

  // Short runs of blanks between tags are layout, not text.
  bool setText(const wchar* start, const wchar* end) {
    if (end - start < 3) {
      const wchar* p = start;
      while (p != end && isWhiteSpace(*p)) ++p;
      if (p == end) return false;
    }
    replaceSpecialCharacters(nodeName, start, static_cast<u32>(end - start));
    nodeType = EXN_TEXT;
    return true;
  }

  // Entered on the '!' of "<![".
  void parseCData() {
    nodeType = EXN_CDATA;
    for (int i = 0; i < 8 && *position; ++i) ++position;
    const wchar* start = position;
    while (*position) {
      if (position[0] == u']' && position[1] == u']' && position[2] == u'>') {
        nodeName.assign(start, static_cast<u32>(position - start));
        position += 3;
        return;
      }
      ++position;
    }
    nodeName.assign(static_cast<const wchar*>(nullptr), 0);
  }

  // Entered on the '!'. Nested angle brackets are counted so that a comment may hold markup.
  void parseComment() {
    nodeType = EXN_COMMENT;
    const wchar* afterBang = position + 1;
    s32 depth = 1;
    const wchar* p = position;
    while (*p) {
      if (*p == u'<') {
        ++depth;
      } else if (*p == u'>') {
        if (--depth == 0) break;
      }
      ++p;
    }
    if (!*p) {
      // Unterminated: the document ends here.
      nodeName.assign(static_cast<const wchar*>(nullptr), 0);
      position = p;
      return;
    }
    // Two characters off each side: the dashes of "<!-- ... -->".
    if (p - afterBang > 4)
      nodeName.assign(afterBang + 2, static_cast<u32>(p - 2 - (afterBang + 2)));
    else
      nodeName.assign(static_cast<const wchar*>(nullptr), 0);
    position = p + 1;
  }

  // Entered on the '?'. Name, flag and attributes stay as the last element left them.
  void ignoreDefinition() {
    nodeType = EXN_UNKNOWN;
    while (*position && *position != u'>') ++position;
    if (*position) ++position;
  }

  // Entered on the '/'. The name keeps any blanks before the '>'.
  void parseClosingElement() {
    nodeType = EXN_ELEMENT_END;
    emptyElement = false;
    attributeCount = 0;
    ++position;
    const wchar* start = position;
    while (*position && *position != u'>') ++position;
    nodeName.assign(start, static_cast<u32>(position - start));
    if (*position) ++position;
  }

  // Entered on the first character of the name. Running into the end of the text leaves the
  // previous node's name in place.
  void parseOpeningElement() {
    nodeType = EXN_ELEMENT;
    emptyElement = false;
    attributeCount = 0;

    const wchar* nameBegin = position;
    while (*position && !isWhiteSpace(*position) && *position != u'>') ++position;
    if (!*position) return;
    const wchar* nameEnd = position;

    while (*position) {
      if (isWhiteSpace(*position)) {
        ++position;
      } else if (*position == u'/') {
        emptyElement = true;
        ++position;
        break;
      } else if (*position == u'>') {
        break;
      } else {
        const wchar* attributeNameBegin = position;
        while (*position && !isWhiteSpace(*position) && *position != u'=') ++position;
        if (!*position) return;
        const wchar* attributeNameEnd = position;
        ++position;

        while (*position && *position != u'"' && *position != u'\'') ++position;
        if (!*position) return;
        const wchar quote = *position;
        ++position;
        const wchar* valueBegin = position;
        while (*position && *position != quote) ++position;
        if (!*position) return;
        const wchar* valueEnd = position;
        ++position;

        // Slots past the count keep their buffers for the next elements.
        if (attributeCount == attributes.size()) attributes.push_back(SAttribute());
        SAttribute& attribute = attributes[attributeCount++];
        attribute.name.assign(attributeNameBegin, static_cast<u32>(attributeNameEnd - attributeNameBegin));
        replaceSpecialCharacters(attribute.value, valueBegin, static_cast<u32>(valueEnd - valueBegin));
      }
    }
    if (!*position) return;

    // "<b/>" has no blank before the slash, so the slash ended up in the name.
    if (nameEnd > nameBegin && nameEnd[-1] == u'/') {
      --nameEnd;
      emptyElement = true;
    }
    nodeName.assign(nameBegin, static_cast<u32>(nameEnd - nameBegin));
    ++position;
  }

  wchar* textData = nullptr;
  const wchar* position = nullptr;
  wchar* textBegin = nullptr;
  u32 textSize = 0;
  XMLNodeType nodeType = EXN_NONE;
  stringw nodeName;
  bool emptyElement = false;
  array<SAttribute> attributes;
  u32 attributeCount = 0;
};

}  // namespace

IXMLReader* createXMLReader(IReadFile* file) {
  if (!file) return nullptr;
  return new CXMLReader(file);
}

}  // namespace quarl::io
