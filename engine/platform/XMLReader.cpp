// The XML pull parser: encoding detection and conversion to UTF-16, then a pointer walk over
// that zero-terminated text. Files come from outside, so every scan stops at the terminator:
// whatever the input, no step ever moves past it.
#include "engine/platform/XMLReader.h"

#include <cstring>
#include <mutex>
#include <utility>

#include "engine/core/ReadFile.h"

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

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

// Bytes read and converted per step; the window lives on the stack.
constexpr u32 kWindowBytes = 16 * 1024;
constexpr u32 kReadFailed = 0xFFFFFFFFu;

bool readExactly(IReadFile* file, u8* out, u32 count) {
  return file->read(out, static_cast<s32>(count)) == static_cast<s32>(count);
}

// The bytes after the byte-order mark: those the mark check read beyond the mark, then the rest
// of the file.
struct SByteSource {
  IReadFile* file;
  const u8* head;
  u32 headSize;
  u32 fileLeft;

  void skip(u32 count) {
    head += count;
    headSize -= count;
  }

  u32 remaining() const { return headSize + fileLeft; }

  // Fills up to room bytes: the count given, 0 at the end, or kReadFailed when the file delivers
  // fewer bytes than its size promised.
  u32 fill(u8* out, u32 room) {
    const u32 fromHead = headSize < room ? headSize : room;
    std::memcpy(out, head, fromHead);
    skip(fromHead);
    const u32 fromFile = fileLeft < room - fromHead ? fileLeft : room - fromHead;
    if (fromFile && !readExactly(file, out + fromHead, fromFile)) return kReadFailed;
    fileLeft -= fromFile;
    return fromHead + fromFile;
  }

  bool fillAll(u8* out, u32 count) { return fill(out, count) == count; }
};

// The text buffer is a reader's one large block. Pages the C library has just taken from the
// kernel cost more to touch than parsing the text written on them, so the buffer of a dropped
// reader waits here for the next one. One is kept, the larger, up to kLargestKeptText units.
// While it waits (and past a document's end) the sanitizer sees it as unusable.
struct SSpareText {
  std::mutex lock;
  wchar* data = nullptr;
  u32 capacity = 0;
};

constexpr u32 kLargestKeptText = 8u * 1024 * 1024;

SSpareText& spareText() {
  // Never destroyed: a reader dropped during exit may still hand its buffer back.
  static SSpareText* spare = new SSpareText;
  return *spare;
}

wchar* acquireText(u32 units, u32& capacity) {
  SSpareText& spare = spareText();
  {
    std::lock_guard<std::mutex> hold(spare.lock);
    if (spare.data && spare.capacity >= units) {
      wchar* data = std::exchange(spare.data, nullptr);
      capacity = std::exchange(spare.capacity, 0);
      ASAN_UNPOISON_MEMORY_REGION(data, capacity * sizeof(wchar));
      return data;
    }
  }
  capacity = units;
  return new wchar[units];
}

void hideUnusedText(wchar* data, u32 used, u32 capacity) {
  ASAN_POISON_MEMORY_REGION(data + used, (capacity - used) * sizeof(wchar));
}

void releaseText(wchar* data, u32 capacity) {
  if (!data) return;
  if (capacity <= kLargestKeptText) {
    SSpareText& spare = spareText();
    std::lock_guard<std::mutex> hold(spare.lock);
    if (capacity > spare.capacity) {
      ASAN_POISON_MEMORY_REGION(data, capacity * sizeof(wchar));
      std::swap(data, spare.data);
      std::swap(capacity, spare.capacity);
    }
  }
  if (!data) return;
  ASAN_UNPOISON_MEMORY_REGION(data, capacity * sizeof(wchar));
  delete[] data;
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
    position = textData;
  }

  ~CXMLReader() override { releaseText(textData, textCapacity); }

  CXMLReader(const CXMLReader&) = delete;
  CXMLReader& operator=(const CXMLReader&) = delete;

  bool read() override {
    if (!position || position >= textData + textSize || *position == 0) return false;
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

  // Leaves textData holding UTF-16 with a zero at textData[textSize]. The file is read through a
  // small window and converted as it comes, so the text buffer is the one document-sized block.
  void load(IReadFile* file) {
    const s32 fileSize = file->getSize();
    if (fileSize <= 0) return;
    const u32 size = static_cast<u32>(fileSize);

    u8 mark[4] = {};
    const u32 markRead = size < 4 ? size : 4;
    if (!readExactly(file, mark, markRead)) return;

    SByteSource source{file, mark, markRead, size - markRead};
    if (size >= 4 && mark[0] == 0x00 && mark[1] == 0x00 && mark[2] == 0xFE && mark[3] == 0xFF) {
      source.skip(4);
      if (!convertUtf32(source, (size - 4) / 4, true)) discardText();
    } else if (size >= 4 && mark[0] == 0xFF && mark[1] == 0xFE && mark[2] == 0x00 && mark[3] == 0x00) {
      source.skip(4);
      if (!convertUtf32(source, (size - 4) / 4, false)) discardText();
    } else if (size >= 2 && mark[0] == 0xFE && mark[1] == 0xFF) {
      source.skip(2);
      if (!readUtf16(source, (size - 2) / 2, true)) discardText();
    } else if (size >= 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
      source.skip(2);
      if (!readUtf16(source, (size - 2) / 2, false)) discardText();
    } else if (size >= 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
      source.skip(3);
      if (!convertUtf8(source, size - 3)) discardText();
    } else {
      if (!convert8Bit(source, size)) discardText();
    }
  }

  // A failed read anywhere in the file leaves the reader empty.
  void discardText() {
    releaseText(textData, textCapacity);
    textData = nullptr;
    textCapacity = 0;
    textSize = 0;
  }

  void takeText(u32 units) { textData = acquireText(units, textCapacity); }

  // Marks the end of the text; the rest of a reused buffer holds nothing of this document.
  void endText(u32 count) {
    textData[count] = 0;
    textSize = count;
    hideUnusedText(textData, count + 1, textCapacity);
  }

  // Each unit keeps its low 16 bits: no surrogate pairs are formed. The mark is a whole unit
  // and every window but the last is full, so units never straddle two windows; the bytes of a
  // unit cut off by the end of the file are read but not converted.
  bool convertUtf32(SByteSource& source, u32 count, bool bigEndian) {
    static_assert(kWindowBytes % 4 == 0);
    takeText(count + 1);
    u32 out = 0;
    u8 window[kWindowBytes];
    while (const u32 got = source.fill(window, kWindowBytes)) {
      if (got == kReadFailed) return false;
      for (u32 i = 0; i + 4 <= got; i += 4) {
        const u8* b = window + i;
        textData[out++] = bigEndian ? static_cast<wchar>((b[2] << 8) | b[3]) : static_cast<wchar>((b[1] << 8) | b[0]);
      }
    }
    endText(out);
    return true;
  }

  // Read straight into the text buffer: little-endian text is used as it comes.
  bool readUtf16(SByteSource& source, u32 count, bool bigEndian) {
    takeText(count + 1);
    if (!source.fillAll(reinterpret_cast<u8*>(textData), source.remaining())) return false;
    if (bigEndian) {
      for (u32 i = 0; i < count; ++i) textData[i] = static_cast<wchar>((textData[i] >> 8) | (textData[i] << 8));
    }
    // Drops the unpaired last byte of an odd-sized file.
    endText(count);
    return true;
  }

  // One character per byte that is not a continuation byte, so there are never more characters
  // than bytes. A lead byte takes its value from the bytes after it without checking that they
  // are continuation bytes; those are skipped when the walk reaches them. A sequence cut off by
  // the end of the text (the end of the file or a zero byte) ends the text there.
  bool convertUtf8(SByteSource& source, u32 size) {
    takeText(size + 1);
    u32 out = 0;
    bool ended = false;
    u8 window[kWindowBytes];
    u32 held = 0;
    for (;;) {
      const u32 got = source.fill(window + held, kWindowBytes - held);
      if (got == kReadFailed) return false;
      held += got;
      const bool last = source.remaining() == 0;
      // A lead byte looks up to three bytes ahead: the last three of a window that is not the
      // last (and so is full) wait for the next one.
      const u32 settled = last ? held : held - 3;
      u32 i = 0;
      for (; i < settled && !ended; ++i) {
        const u8 lead = window[i];
        if (lead < 0x80) {
          if (lead == 0) ended = true;
          else textData[out++] = lead;
          continue;
        }
        if (lead < 0xC0) continue;
        const u32 follow = lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : lead < 0xF8 ? 3 : 0;
        for (u32 k = 1; k <= follow && !ended; ++k)
          if (i + k >= held || window[i + k] == 0) ended = true;
        if (ended) break;
        if (follow == 1)
          textData[out++] = static_cast<wchar>(((lead & 0x1F) << 6) | (window[i + 1] & 0x3F));
        else if (follow == 2)
          textData[out++] = static_cast<wchar>(((lead & 0x0F) << 12) | ((window[i + 1] & 0x3F) << 6) | (window[i + 2] & 0x3F));
        else
          textData[out++] = u'?';  // beyond the 16-bit range, or not a UTF-8 lead byte at all
      }
      if (last) break;
      // Once the text has ended the rest of the file is only read through.
      if (ended) i = held;
      std::memmove(window, window + i, held - i);
      held -= i;
    }
    endText(out);
    return true;
  }

  // No mark: ISO 8859-1, each byte the character of the same value, up to the first zero byte.
  bool convert8Bit(SByteSource& source, u32 size) {
    takeText(size + 1);
    u32 out = 0;
    bool ended = false;
    u8 window[kWindowBytes];
    while (const u32 got = source.fill(window, kWindowBytes)) {
      if (got == kReadFailed) return false;
      if (ended) continue;
      const void* zero = std::memchr(window, 0, got);
      const u32 length = zero ? static_cast<u32>(static_cast<const u8*>(zero) - window) : got;
      for (u32 i = 0; i < length; ++i) textData[out + i] = window[i];
      out += length;
      ended = zero != nullptr;
    }
    endText(out);
    return true;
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
  u32 textCapacity = 0;
  const wchar* position = nullptr;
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
