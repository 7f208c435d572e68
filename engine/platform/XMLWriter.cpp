// Writes XML as UTF-16 little-endian text, byte for byte as the engine's files expect.
#include "engine/platform/XMLWriter.h"

namespace quarl::io {

namespace {

constexpr wchar kReplacement = 0xFFFD;

bool isHighSurrogate(wchar c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(wchar c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Whether the unit at s may stand in an XML 1.0 document: the controls other than tab, line
// feed and carriage return, the non-characters U+FFFE and U+FFFF and surrogates without their
// other half may not. `first` says that s starts the text, so s[-1] is not read.
bool isXmlUnit(const wchar* s, bool first) {
  const wchar c = *s;
  if (c < 0x20) return c == u'\t' || c == u'\n' || c == u'\r';
  if (c == 0xFFFE || c == 0xFFFF) return false;
  if (isHighSurrogate(c)) return isLowSurrogate(s[1]);
  if (isLowSurrogate(c)) return !first && isHighSurrogate(s[-1]);
  return true;
}

// Collects one operation's output and hands it to the file in few writes. Stops for good
// at the first short write: a document with a hole is worse than a cut one.
class Output {
public:
  Output(IWriteFile* file, bool& failed) : file(file), failed(failed), used(0) {}
  ~Output() { flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  void unit(wchar c) {
    if (used + 2 > sizeof(bytes)) flush();
    bytes[used++] = static_cast<u8>(c & 0xFF);
    bytes[used++] = static_cast<u8>(c >> 8);
  }
  void text(const wchar* s) {
    for (; *s; ++s) unit(*s);
  }
  void ascii(const char* s) {
    for (; *s; ++s) unit(static_cast<wchar>(static_cast<u8>(*s)));
  }
  void tabs(s32 count) {
    for (s32 i = 0; i < count; ++i) unit(u'\t');
  }
  void escaped(const wchar* s) {
    for (const wchar* start = s; *s; ++s) {
      if (!isXmlUnit(s, s == start)) {
        // XML 1.0 has no way to write it, not even as a reference: a stand-in keeps the
        // document readable by every parser.
        unit(kReplacement);
        continue;
      }
      switch (*s) {
        case u'&': ascii("&amp;"); break;
        case u'<': ascii("&lt;"); break;
        case u'>': ascii("&gt;"); break;
        case u'"': ascii("&quot;"); break;
        case u'\'': ascii("&apos;"); break;
        case u'\r': ascii("&#xD;"); break;
        case u'\n': ascii("&#xA;"); break;
        default: unit(*s); break;
      }
    }
  }
  void attribute(const wchar* name, const wchar* value) {
    unit(u' ');
    text(name);
    ascii("=\"");
    escaped(value);
    unit(u'"');
  }

private:
  void flush() {
    if (used == 0) return;
    if (!failed && file->write(bytes, static_cast<s32>(used)) != static_cast<s32>(used)) failed = true;
    used = 0;
  }

  IWriteFile* file;
  bool& failed;
  u8 bytes[512];
  u32 used;
};

class CXMLWriter : public IXMLWriter {
public:
  explicit CXMLWriter(IWriteFile* file) : file(file), depth(0), textWrittenLast(false), failed(false) {
    if (file) file->grab();
  }
  ~CXMLWriter() override { dropAndNull(file); }

  void writeXMLHeader() override {
    if (!file) return;
    Output out(file, failed);
    out.unit(0xFEFF);
    out.ascii("<?xml version=\"1.0\"?>\r\n");
    textWrittenLast = false;
  }

  void writeElement(const wchar* name, bool empty, const array<stringw>& attrNames,
                    const array<stringw>& attrValues) override {
    if (!file || !name) return;
    Output out(file, failed);
    openTag(out, name);
    for (u32 i = 0; i < attrNames.size() && i < attrValues.size(); ++i)
      out.attribute(attrNames[i].c_str(), attrValues[i].c_str());
    endTag(out, empty);
  }

  void writeElement(const wchar* name, bool empty, const wchar* attr1Name, const wchar* attr1Value,
                    const wchar* attr2Name, const wchar* attr2Value, const wchar* attr3Name,
                    const wchar* attr3Value, const wchar* attr4Name, const wchar* attr4Value,
                    const wchar* attr5Name, const wchar* attr5Value) override {
    if (!file || !name) return;
    Output out(file, failed);
    openTag(out, name);
    const wchar* const pairs[5][2] = {{attr1Name, attr1Value},
                                      {attr2Name, attr2Value},
                                      {attr3Name, attr3Value},
                                      {attr4Name, attr4Value},
                                      {attr5Name, attr5Value}};
    for (const auto& pair : pairs)
      if (pair[0] && pair[1]) out.attribute(pair[0], pair[1]);
    endTag(out, empty);
  }

  void writeComment(const wchar* comment) override {
    if (!file || !comment) return;
    Output out(file, failed);
    out.ascii("<!--");
    out.escaped(comment);
    out.ascii("-->");
    textWrittenLast = true;
  }

  void writeClosingTag(const wchar* name) override {
    if (!file || !name) return;
    Output out(file, failed);
    --depth;
    // After text the closing tag stays on the text's line.
    if (depth > 0 && !textWrittenLast) out.tabs(depth);
    out.ascii("</");
    out.text(name);
    out.unit(u'>');
    textWrittenLast = false;
  }

  void writeText(const wchar* text) override {
    if (!file || !text) return;
    Output out(file, failed);
    out.escaped(text);
    textWrittenLast = true;
  }

  void writeLineBreak() override {
    if (!file) return;
    Output out(file, failed);
    out.ascii("\r\n");
    textWrittenLast = false;
  }

  bool hasFailed() const override { return failed || !file; }

private:
  void openTag(Output& out, const wchar* name) {
    if (depth > 0) out.tabs(depth);
    out.unit(u'<');
    out.text(name);
  }

  void endTag(Output& out, bool empty) {
    if (empty) {
      out.ascii(" />");
    } else {
      out.unit(u'>');
      ++depth;
    }
    textWrittenLast = false;
  }

  IWriteFile* file;
  s32 depth;
  bool textWrittenLast;
  bool failed;
};

}  // namespace

IXMLWriter* createXMLWriter(IWriteFile* file) { return new CXMLWriter(file); }

stringw toWritableText(const stringw& text) {
  const wchar* units = text.c_str();
  u32 length = 0;
  while (length < text.size() && units[length]) ++length;
  stringw result;
  result.assign(units, length);
  for (u32 i = 0; i < length; ++i)
    if (!isXmlUnit(units + i, i == 0)) result[i] = kReplacement;
  return result;
}

bool isWritableText(const stringw& text) {
  const wchar* units = text.c_str();
  for (u32 i = 0; i < text.size(); ++i)
    if (!units[i] || !isXmlUnit(units + i, i == 0)) return false;
  return true;
}

}  // namespace quarl::io
