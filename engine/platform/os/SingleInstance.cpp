// The lock is an flock on a per-user file: the kernel releases it when its holder dies, so a
// crash leaves nothing that blocks the next start. The socket file a crashed holder leaves is
// replaced by the next holder. Peers are checked by their user id on both sides.
#include "engine/platform/os/SingleInstance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "engine/core/OsUtils.h"

namespace quarl::os {

namespace {

constexpr char kRaiseRequest[] = "raise\n";
constexpr char kAcknowledge[] = "ok\n";
constexpr int kAnswerTimeoutMs = 2000;
// A first copy takes the lock a moment before it listens; a second copy tries a while.
constexpr int kConnectAttempts = 40;
constexpr u32 kConnectPauseMs = 50;

std::string safeName(const char* name) {
  std::string result;
  for (const char* p = name ? name : ""; *p && result.size() < 64; ++p) {
    const char c = *p;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    result += plain ? c : '_';
  }
  if (result.empty() || result[0] == '.') result.insert(0, "instance");
  return result;
}

// $XDG_RUNTIME_DIR only when it is what the standard promises: an absolute folder of ours
// that nobody else may enter.
bool usableRuntimeDir(const char* path) {
  if (!path || path[0] != '/') return false;
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

std::string tempDir() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp && tmp[0] == '/') return tmp;
  return "/tmp";
}

bool peerIsSameUser(int fd) {
  struct ucred credentials;
  socklen_t length = sizeof(credentials);
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == getuid();
}

bool fillAddress(const std::string& path, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

bool sendAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = send(fd, text, length, MSG_NOSIGNAL);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    text += written;
    length -= static_cast<size_t>(written);
  }
  return true;
}

// Reads one line (up to the size of the buffer) within the time-out.
bool readLine(int fd, char* buffer, size_t size) {
  size_t used = 0;
  while (used + 1 < size) {
    struct pollfd wait = {fd, POLLIN, 0};
    const int ready = poll(&wait, 1, kAnswerTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    const ssize_t got = recv(fd, buffer + used, 1, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (buffer[used++] == '\n') break;
  }
  buffer[used] = 0;
  return true;
}

}  // namespace

SingleInstance::SingleInstance(const char* name) {
  const std::string base = safeName(name);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (usableRuntimeDir(runtime)) {
    lockPath_ = std::string(runtime) + "/" + base + ".lock";
    socketPath_ = std::string(runtime) + "/" + base + ".socket";
  } else {
    // A shared folder: the user id keeps the names of different users apart.
    const std::string prefix = tempDir() + "/" + base + "-" + std::to_string(getuid());
    lockPath_ = prefix + ".lock";
    socketPath_ = prefix + ".socket";
  }
  if (!openLock()) return;
  if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) {
      fail("Cannot lock the instance file", lockPath_);
      return;
    }
    role_ = Role::Second;
    ::close(lockFd);
    lockFd = -1;
    sendRaise();
    return;
  }
  if (!listen()) return;
  role_ = Role::First;
}

SingleInstance::~SingleInstance() { close(); }

bool SingleInstance::fail(const char* what, const std::string& path) {
  const int code = errno;
  error_ = std::string(what) + " '" + path + "': " + std::strerror(code);
  role_ = Role::Failed;
  close();
  return false;
}

bool SingleInstance::openLock() {
  lockFd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd < 0) return fail("Cannot open the instance file", lockPath_);
  // In a shared temp folder someone else may have made the file first.
  struct stat info;
  if (fstat(lockFd, &info) != 0) return fail("Cannot inspect the instance file", lockPath_);
  if (!S_ISREG(info.st_mode) || info.st_uid != getuid()) {
    errno = EPERM;
    return fail("The instance file belongs to another user", lockPath_);
  }
  if ((info.st_mode & 077) != 0 && fchmod(lockFd, 0600) != 0) return fail("Cannot protect the instance file", lockPath_);
  return true;
}

bool SingleInstance::listen() {
  sockaddr_un address;
  if (!fillAddress(socketPath_, address)) {
    errno = ENAMETOOLONG;
    return fail("The instance socket's path is too long", socketPath_);
  }
  // Whatever sits at the socket's path is left over from a holder of the lock that died.
  struct stat info;
  if (lstat(socketPath_.c_str(), &info) == 0) {
    if (!S_ISSOCK(info.st_mode) || info.st_uid != getuid()) {
      errno = EEXIST;
      return fail("Something that is not our socket is in the way", socketPath_);
    }
    unlink(socketPath_.c_str());
  }
  listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd < 0) return fail("Cannot make the instance socket", socketPath_);
  if (bind(listenFd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
    return fail("Cannot bind the instance socket", socketPath_);
  chmod(socketPath_.c_str(), 0600);
  if (::listen(listenFd, 4) != 0) return fail("Cannot listen on the instance socket", socketPath_);
  if (pipe2(stopPipe, O_CLOEXEC) != 0) return fail("Cannot make the listener's stop pipe", socketPath_);
  listener = std::thread([this] { serve(); });
  return true;
}

void SingleInstance::sendRaise() {
  sockaddr_un address;
  if (!fillAddress(socketPath_, address)) return;
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
      ::close(fd);
      if (errno != ENOENT && errno != ECONNREFUSED && errno != EAGAIN) return;
      sleepMilliseconds(kConnectPauseMs);
      continue;
    }
    // Talk only to a first copy of our own user.
    char reply[8];
    raiseDelivered_ = peerIsSameUser(fd) && sendAll(fd, kRaiseRequest, sizeof(kRaiseRequest) - 1) &&
                      readLine(fd, reply, sizeof(reply)) && std::strcmp(reply, kAcknowledge) == 0;
    ::close(fd);
    return;
  }
}

void SingleInstance::serve() {
  for (;;) {
    struct pollfd waits[2] = {{listenFd, POLLIN, 0}, {stopPipe[0], POLLIN, 0}};
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (waits[1].revents != 0) return;
    if (waits[0].revents & POLLIN) {
      const int connection = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection >= 0) {
        answer(connection);
        ::close(connection);
      }
    }
  }
}

void SingleInstance::answer(int connection) {
  if (!peerIsSameUser(connection)) return;
  char request[16];
  if (!readLine(connection, request, sizeof(request)) || std::strcmp(request, kRaiseRequest) != 0) return;
  raiseRequested.store(true);
  {
    std::lock_guard<std::mutex> guard(callbackLock);
    if (callback_) callback_(callbackContext);
  }
  sendAll(connection, kAcknowledge, sizeof(kAcknowledge) - 1);
}

void SingleInstance::setRaiseCallback(void (*callback)(void*), void* context) {
  std::lock_guard<std::mutex> guard(callbackLock);
  callback_ = callback;
  callbackContext = context;
}

void SingleInstance::close() {
  if (listener.joinable()) {
    const char stop = 1;
    while (write(stopPipe[1], &stop, 1) < 0 && errno == EINTR) {
    }
    listener.join();
  }
  for (int& fd : stopPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  if (listenFd >= 0) {
    ::close(listenFd);
    listenFd = -1;
    // Still under the lock: nobody else can have put a socket there.
    unlink(socketPath_.c_str());
  }
  if (lockFd >= 0) {
    ::close(lockFd);
    lockFd = -1;
  }
}

}  // namespace quarl::os
