// Character classes of single UTF-16 units, the same on every machine whatever the locale:
// what text input may accept as a letter, a digit or a blank. Letters and digits follow the
// Unicode general categories of the Basic Multilingual Plane; a surrogate unit alone is
// neither.
#pragma once

#include "engine/core/Types.h"

namespace quarl {

// Unicode letters: upper case, lower case, title case, modifier and other letters.
bool isLetterChar(wchar c);
// Unicode decimal digits of every script ('0'-'9', Arabic-Indic, Devanagari, full width ...).
bool isDigitChar(wchar c);
// Tab and the space separators (space, no-break space, the typographic and ideographic spaces).
bool isBlankChar(wchar c);
// The C0 controls, DEL and the C1 controls: never text of their own.
bool isControlChar(wchar c);

}  // namespace quarl
