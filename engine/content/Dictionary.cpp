// The dictionary's table, its two file layouts, and the expansion and formatting of texts.
#include "engine/content/Dictionary.h"

#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"

namespace quarl::content {

namespace {

// A tag byte as a text unit: sign-extended through signed char, so a byte above 0x7F gives the
// same unit whether char is signed (x86) or unsigned (ARM).
wchar widenTagByte(char byte) {
  return static_cast<wchar>(static_cast<s16>(static_cast<signed char>(byte)));
}

CDictionary* createDictionary() { return new CDictionary(); }

}  // namespace

CDictionary::~CDictionary() { texts.clear(); }

void CDictionary::appendLookup(stringw& out, const stringc& tag) const {
  auto it = texts.find(tag);
  if (!it.atEnd()) {
    out.append(it->getValue());
    return;
  }
  out.append(u'%');
  for (u32 i = 0; i < tag.size(); ++i) out.append(widenTagByte(tag[i]));
  out.append(u'%');
}

stringw CDictionary::lookup(const stringc& tag) const {
  stringw result;
  appendLookup(result, tag);
  return result;
}

stringw CDictionary::expand(const stringw& text) const {
  stringw result;
  expandInto(text, result);
  return result;
}

void CDictionary::expandInto(const stringw& text, stringw& out) const {
  if (&out == &text) {
    const stringw source(text);
    expandInto(source, out);
    return;
  }
  const u32 length = text.size();
  if (length < 2) {
    out.assign(text);
    return;
  }

  // Empty, keeping the buffer; room for the text as it is, the usual size of the result.
  out.assign(static_cast<const wchar*>(nullptr), 0);
  if (out.capacity() < length + 1) out.reserve(length + 1);
  // Tags are narrowed into a buffer kept per thread, so a warm expansion builds no string.
  static thread_local stringc tag;
  const wchar* chars = text.c_str();
  u32 runStart = 0;
  u32 i = 0;
  while (i < length) {
    if (chars[i] != u'%') {
      ++i;
      continue;
    }
    // Copy the plain run before the '%'.
    for (u32 k = runStart; k < i; ++k) out.append(chars[k]);
    if (i + 1 < length && chars[i + 1] == u'%') {
      out.append(u'%');
      i += 2;
      runStart = i;
      continue;
    }
    const s32 close = (i + 1 < length) ? text.findNext(u'%', i + 1) : -1;
    // An unclosed reference (a '%' last among them) ends the text.
    if (close < 0) return;
    // The cross-width assign keeps the low byte of each unit.
    tag.assign(chars + i + 1, static_cast<u32>(close) - i - 1);
    appendLookup(out, tag);
    i = static_cast<u32>(close) + 1;
    runStart = i;
  }
  for (u32 k = runStart; k < length; ++k) out.append(chars[k]);
}

const stringw* CDictionary::findText(const stringc& tag) const {
  auto it = texts.find(tag);
  return it.atEnd() ? nullptr : &it->getValue();
}

stringw CDictionary::format(const stringc& tag, const stringw& a1, const stringw& a2, const stringw& a3,
                            const stringw& a4) const {
  const stringw pattern = lookup(tag);
  const stringw* arguments[4] = {&a1, &a2, &a3, &a4};
  stringw result;
  u32 used = 0;
  u32 i = 0;
  const u32 length = pattern.size();
  while (i < length) {
    if (used < 4 && pattern[i] == u'#' && i + 1 < length && (pattern[i + 1] == u'p' || pattern[i + 1] == u'P')) {
      result.append(*arguments[used++]);
      i += 2;
      continue;
    }
    result.append(pattern[i]);
    ++i;
  }
  return result;
}

void CDictionary::set(const stringc& tag, const stringw& text) { texts[tag] = text; }

void CDictionary::clear() { texts.clear(); }

bool CDictionary::load(io::IXMLReader* reader) {
  if (!reader) return false;
  while (reader->read()) {
    if (reader->getNodeType() != io::EXN_ELEMENT || reader->isEmptyElement()) continue;
    const stringw& name = reader->getNodeName();
    if (name == u"Dictionary")
      readTagged(reader);
    else if (name == u"texts")
      readPhrases(reader);
  }
  return true;
}

// Layout A: <s n="tag">text</s> entries up to </Dictionary>.
void CDictionary::readTagged(io::IXMLReader* reader) {
  static const stringw kName(u"n");
  stringc pending;
  bool hasPending = false;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END) {
      const stringw& name = reader->getNodeName();
      if (name == u"Dictionary") return;
      if (name == u"s" && hasPending) {
        set(pending, stringw());
        hasPending = false;
      }
    } else if (type == io::EXN_ELEMENT) {
      if (reader->getNodeName() != u"s") continue;
      const stringw& tag = reader->getAttributeValue(kName);
      if (tag.empty()) continue;
      // "<s n='x'/>" has no end tag: it holds the empty text, and the layout text that follows
      // it must not become its text.
      if (reader->isEmptyElement()) {
        set(stringc(tag), stringw());
        hasPending = false;
        continue;
      }
      pending = stringc(tag);
      hasPending = true;
    } else if ((type == io::EXN_TEXT || type == io::EXN_CDATA) && hasPending) {
      // A CDATA section is text written without entities.
      set(pending, reader->getNodeName());
      hasPending = false;
    }
  }
}

// Layout B: <phrase tag="..." text="..."/> entries up to </texts>.
void CDictionary::readPhrases(io::IXMLReader* reader) {
  static const stringw kTag(u"tag");
  static const stringw kText(u"text");
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"texts") return;
    if (type != io::EXN_ELEMENT || reader->getNodeName() != u"phrase") continue;
    const stringw& tag = reader->getAttributeValue(kTag);
    set(stringc(tag), reader->getAttributeValue(kText));
  }
}

void installDictionaryService() { EngineServices::installCreator<CDictionary>(&createDictionary); }

}  // namespace quarl::content
