// The two process-wide registries and the ';'-separated list forms of name ids.
#include "engine/core/NameRegistry.h"

namespace quarl {

NameRegistry& NameRegistry::get() {
  // A function-local static, so the registry is built on the first call even from another static
  // initialiser, and C++ runs that construction only once even when threads race to it.
  static NameRegistry registry;
  return registry;
}

const stringc& NameRegistry::getName(s32 id) const {
  const stringc* name = findName(id);
  // An id never handed out yields the shared empty string, so callers always get a reference they
  // can hold.
  return name ? *name : emptyStringc();
}

WideNameRegistry& WideNameRegistry::get() {
  static WideNameRegistry registry;
  return registry;
}

const stringw& WideNameRegistry::getName(s32 id) const {
  const stringw* name = findName(id);
  return name ? *name : getEmptyStringW();
}

stringw joinNameIds(const array<NameId>& ids) {
  stringw result;
  for (u32 i = 0; i < ids.size(); ++i) {
    if (i > 0) result.append(static_cast<wchar>(';'));
    result.append(stringw(ids[i].getName()));
  }
  return result;
}

array<NameId> splitToNameIds(const stringc& text, bool skipEmpty) {
  array<NameId> ids;
  s32 start = 0;
  for (;;) {
    // A negative result means no further ';', so the last piece runs to the end of the text:
    // "a;;b" gives a, -1, b, or just a and b with skipEmpty set.
    s32 separator = text.findNext(';', static_cast<u32>(start));
    s32 end = separator < 0 ? static_cast<s32>(text.size()) : separator;
    stringc piece = text.subString(static_cast<u32>(start), static_cast<u32>(end - start));
    piece.trim();
    if (!piece.empty() || !skipEmpty) ids.push_back(NameId(piece));
    if (separator < 0) break;
    start = separator + 1;
  }
  return ids;
}

}  // namespace quarl
