// Creates the engine's XML writer over a write file.
#pragma once

#include "engine/core/IXMLWriter.h"
#include "engine/core/WriteFile.h"

namespace quarl::io {

// Grabs the file when there is one; a null file gives a writer that writes nothing.
// The result holds one reference, owned by the caller.
IXMLWriter* createXMLWriter(IWriteFile* file);

// The text as a written document holds it: cut at its first NUL, each unit that XML 1.0 cannot
// hold replaced by U+FFFD, as the writer writes attribute values and texts.
stringw toWritableText(const stringw& text);
// Whether toWritableText gives the text back unchanged.
bool isWritableText(const stringw& text);

}  // namespace quarl::io
