// Creates the engine's XML reader over a read file.
#pragma once

#include "engine/core/IXMLReader.h"
#include "engine/core/ReadFile.h"

namespace quarl::io {

// Reads the whole file at once and keeps no reference to it, so the caller may drop it
// straight away. Null for a null file; an empty or unreadable file gives a reader whose first
// read() is false. The result holds one reference, owned by the caller.
IXMLReader* createXMLReader(IReadFile* file);

}  // namespace quarl::io
