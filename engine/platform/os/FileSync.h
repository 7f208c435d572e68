// Asks the system to put what was written on the disk itself, so that a file replaced by a
// rename survives a power loss or a system crash, not only the end of the process.
#pragma once

#include "engine/core/String.h"

namespace quarl::os {

// Flushes the file's data and size (fsync). True when the system confirms, or when the file
// system has nothing to flush ('\' in the path is taken as '/').
bool syncFileToDisk(const stringw& path);
// Flushes the folder's entries (fsync on the folder), which makes a rename or a new file
// name in it durable. True as above.
bool syncFolderToDisk(const stringw& path);

}  // namespace quarl::os
