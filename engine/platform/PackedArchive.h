// Packed archives (qca): the engine's own flat list of named, uncompressed blobs with a
// directory, everything after the 16-byte header optionally XORed with a repeating password.
#pragma once

#include "engine/platform/Archive.h"

namespace quarl::io {

class IFileSystem;

// Recognises names ending in "qca" (any case) and files that start with "QCA\0". The file
// system is kept as a plain pointer and may be null when archives are only made from open
// files. The result holds one reference.
IVirtualFilesLoader* createPackedArchiveLoader(IFileSystem* fs);

}  // namespace quarl::io
