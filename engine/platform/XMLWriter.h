// Creates the engine's XML writer over a write file.
#pragma once

#include "engine/core/IXMLWriter.h"
#include "engine/core/WriteFile.h"

namespace quarl::io {

// Grabs the file when there is one; a null file gives a writer that writes nothing.
// The result holds one reference, owned by the caller.
IXMLWriter* createXMLWriter(IWriteFile* file);

}  // namespace quarl::io
