// fsync on a file or folder opened by path. On Linux fsync flushes the file itself, whichever
// descriptor asks, so the writer may have closed its own.
#include "engine/platform/os/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "engine/platform/Path.h"

namespace quarl::os {

namespace {

bool syncPath(const stringw& path, int flags) {
  if (path.empty()) return false;
  const std::string system = io::toSystemPath(path);
  int fd;
  do {
    fd = open(system.c_str(), flags | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  int result;
  do {
    result = fsync(fd);
  } while (result != 0 && errno == EINTR);
  // File systems that keep nothing to flush (some virtual ones) answer EINVAL.
  const bool synced = result == 0 || errno == EINVAL;
  close(fd);
  return synced;
}

}  // namespace

bool syncFileToDisk(const stringw& path) { return syncPath(path, O_RDONLY); }

bool syncFolderToDisk(const stringw& path) { return syncPath(path, O_RDONLY | O_DIRECTORY); }

}  // namespace quarl::os
