// Zip archives: entries found by walking the local headers from the start of the file,
// stored entries opened as byte ranges of the archive, deflated ones inflated into memory.
#pragma once

#include "engine/platform/Archive.h"

namespace quarl::io {

class IFileSystem;

// Recognises names ending in "zip" or "pk3" (any case) and files that start with a local
// header. The file system is kept as a plain pointer and may be null when archives are only
// made from open files. The result holds one reference.
IVirtualFilesLoader* createZipArchiveLoader(IFileSystem* fs);

// Whether an entry name read from an archive may be served: not absolute (no leading '/' or
// '\', no drive), no ".." component, no NUL unit. Archives skip entries that fail it.
bool isSafeArchiveEntryName(const stringw& name);

}  // namespace quarl::io
