// Folders on the disk mounted as archives (type "mount"): a name is looked up below the
// folder, straight on the disk, so files added after mounting are found too.
#pragma once

#include "engine/platform/Archive.h"

namespace quarl::io {

class IFileSystem;

// Accepts every name without an extension that is an existing folder; never recognises
// content. The file system is kept as a plain pointer. The result holds one reference.
IVirtualFilesLoader* createFolderArchiveLoader(IFileSystem* fileSystem);

}  // namespace quarl::io
