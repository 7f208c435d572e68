#include "tools/common/FileBytes.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarl::tools {

bool readFileBytes(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  reason.clear();
  // Not blocking: a named pipe in a data folder would otherwise wait for a writer.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    reason = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    reason = "it is a folder";
  } else if (!S_ISREG(info.st_mode)) {
    // A pipe or device could block forever or never end.
    reason = "it is not a regular file";
  } else {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n > 0) {
        bytes.append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0) {
        break;
      } else if (errno != EINTR) {
        reason = std::strerror(errno);
        break;
      }
    }
  }
  close(fd);
  if (reason.empty()) return true;
  bytes.clear();
  return false;
}

}  // namespace quarl::tools
