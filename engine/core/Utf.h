// UTF-8 <-> UTF-16 conversion for text that crosses to the operating system (paths, console,
// text input). Unlike the string class's byte widening, this decodes: ill-formed input
// becomes U+FFFD, and surrogate pairs combine into one code point.
#pragma once

#include <string>

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

std::string utf16ToUtf8(const wchar* text, u32 length);
// Zero-terminated; null gives the empty text.
std::string utf16ToUtf8(const wchar* text);

// Zero-terminated; null gives the empty text.
stringw utf8ToUtf16(const char* text);
stringw utf8ToUtf16(const char* text, u32 length);

}  // namespace quarl
