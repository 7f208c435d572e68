// The localisation dictionary: tags to wide texts, read from dictionary files. A missing tag is
// never an error: it comes back enclosed in '%', so untranslated places show their tag.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {
class IXMLReader;
}  // namespace quarl::io

namespace quarl::content {

class IDictionary : public IReferenceCounted {
public:
  ~IDictionary() override {}

  // Every "%tag%" replaced by its lookup and every "%%" by one '%'. An unclosed '%' drops the
  // rest of the text.
  virtual stringw expand(const stringw& text) const = 0;
  // The stored text, or '%', the tag widened byte by byte (sign-extended) and '%' again.
  virtual stringw lookup(const stringc& tag) const = 0;
  // The tag's text with its first four "#p"/"#P" placeholders replaced by the arguments in order.
  virtual stringw format(const stringc& tag, const stringw& a1, const stringw& a2, const stringw& a3,
                         const stringw& a4) const = 0;
  // Replaces an earlier text of the tag.
  virtual void set(const stringc& tag, const stringw& text) = 0;
  // Adds the texts of a dictionary file in either layout; false only for a null reader.
  virtual bool load(io::IXMLReader* reader) = 0;
  virtual void clear() = 0;
};

class CDictionary : public IDictionary {
public:
  CDictionary() {}
  ~CDictionary() override;

  stringw expand(const stringw& text) const override;
  stringw lookup(const stringc& tag) const override;
  stringw format(const stringc& tag, const stringw& a1, const stringw& a2, const stringw& a3,
                 const stringw& a4) const override;
  void set(const stringc& tag, const stringw& text) override;
  bool load(io::IXMLReader* reader) override;
  void clear() override;

  // expand written into out, whose buffer is reused: nothing is allocated once it is large
  // enough. out may be text itself.
  void expandInto(const stringw& text, stringw& out) const;
  // The stored text of the tag, or null where lookup would answer the tag in '%': a lookup
  // that builds no string.
  const stringw* findText(const stringc& tag) const;

  u32 getCount() const { return texts.size(); }

private:
  void readTagged(io::IXMLReader* reader);
  void readPhrases(io::IXMLReader* reader);
  // Appends the lookup of the tag to out, without building the answer for a missing tag twice.
  void appendLookup(stringw& out, const stringc& tag) const;

  // Tags are narrow: a tag taken from wide text keeps the low byte of each unit.
  map<stringc, stringw> texts;
};

// Makes the engine services' dictionary a CDictionary.
void installDictionaryService();

}  // namespace quarl::content
