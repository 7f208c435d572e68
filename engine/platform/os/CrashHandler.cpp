// The crash handler runs inside a signal handler: no allocation, no stdio, no locks. Every
// text is built in fixed buffers with bounded appends, and only async-signal-safe calls are
// made (open, write, close, time, getpid, sigaction, raise, _exit), plus backtrace, which is
// warmed up at installation so that it does not load anything at crash time.
#include "engine/platform/os/CrashHandler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <mutex>

#include "engine/platform/os/DataFolders.h"
#include "engine/platform/os/Error_internal.h"

namespace quarl::os {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr size_t kMaxProgramName = 64;
// Room after the folder for '/', the name, two numbers and the suffix.
constexpr size_t kMaxFolder = PATH_MAX - 128;
constexpr size_t kAltStackSize = 256 * 1024;
constexpr int kMaxFrames = 64;

struct Settings {
  char folder[kMaxFolder + 1];
  char program[kMaxProgramName + 1];
};

// Two slots, so a later installation never rewrites the one a crashing thread may be reading.
Settings slots[2];
std::atomic<Settings*> current{nullptr};
std::atomic<bool> handling{false};
std::mutex installLock;
bool handlersInstalled = false;

// Appends text to a zero-terminated buffer of the given capacity; never overflows.
struct Text {
  char* data;
  size_t capacity;
  size_t length = 0;

  Text(char* buffer, size_t size) : data(buffer), capacity(size) { data[0] = 0; }

  void add(const char* text) {
    while (*text && length + 1 < capacity) data[length++] = *text++;
    data[length] = 0;
  }
  void addUnsigned(unsigned long long value) {
    char digits[24];
    size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    char reversed[24];
    for (size_t i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    reversed[count] = 0;
    add(reversed);
  }
  void addSigned(long long value) {
    if (value < 0) {
      add("-");
      addUnsigned(0ull - static_cast<unsigned long long>(value));
    } else {
      addUnsigned(static_cast<unsigned long long>(value));
    }
  }
  void addHex(unsigned long long value) {
    static const char hex[] = "0123456789abcdef";
    char digits[20];
    size_t count = 0;
    do {
      digits[count++] = hex[value & 0xF];
      value >>= 4;
    } while (value != 0);
    char reversed[24] = {'0', 'x'};
    for (size_t i = 0; i < count; ++i) reversed[2 + i] = digits[count - 1 - i];
    reversed[2 + count] = 0;
    add(reversed);
  }
};

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

void writeAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void writeReport(int fd, const Settings& settings, int signal, const siginfo_t* info, long long seconds, int pid) {
  char line[512];
  Text text(line, sizeof(line));
  text.add("Crash report\nProgram: ");
  text.add(settings.program);
  text.add("\nProcess: ");
  text.addSigned(pid);
  text.add("\nTime: ");
  text.addSigned(seconds);
  text.add("\nSignal: ");
  text.addSigned(signal);
  text.add(" (");
  text.add(signalName(signal));
  text.add("), code ");
  text.addSigned(info ? info->si_code : 0);
  text.add("\nAddress: ");
  text.addHex(info ? reinterpret_cast<unsigned long long>(info->si_addr) : 0);
  text.add("\nBacktrace:\n");
  writeAll(fd, text.data, text.length);
  void* frames[kMaxFrames];
  const int count = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, count, fd);
}

void endWithSignal(int signal) {
  // The default action gives the status a crash should have (and a core file where enabled).
  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(signal);
  _exit(128 + signal);
}

void onFatalSignal(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  // A second thread failing meanwhile waits: the first one ends the process.
  if (handling.exchange(true)) {
    for (;;) pause();
  }
  const Settings* settings = current.load();
  if (settings) {
    const long long seconds = static_cast<long long>(time(nullptr));
    const int pid = static_cast<int>(getpid());
    char path[PATH_MAX];
    Text name(path, sizeof(path));
    name.add(settings->folder);
    name.add("/");
    name.add(settings->program);
    name.add(".");
    name.addSigned(seconds);
    name.add(".");
    name.addSigned(pid);
    name.add(".crash.txt");

    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    char notice[PATH_MAX + 128];
    Text message(notice, sizeof(notice));
    message.add(settings->program);
    message.add(": fatal signal ");
    message.addSigned(signal);
    message.add(" (");
    message.add(signalName(signal));
    message.add(")");
    if (fd >= 0) {
      writeReport(fd, *settings, signal, info, seconds, pid);
      close(fd);
      message.add("; report written to ");
      message.add(path);
    } else {
      message.add("; no report could be written to ");
      message.add(path);
    }
    message.add("\n");
    writeAll(STDERR_FILENO, message.data, message.length);
  }
  errno = savedErrno;
  endWithSignal(signal);
}

bool setAlternateStack() {
  void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    detail::setErrnoError("Cannot allocate the crash handler's stack");
    return false;
  }
  stack_t stack;
  std::memset(&stack, 0, sizeof(stack));
  stack.ss_sp = memory;
  stack.ss_size = kAltStackSize;
  if (sigaltstack(&stack, nullptr) != 0) {
    detail::setErrnoError("Cannot set the crash handler's stack");
    munmap(memory, kAltStackSize);
    return false;
  }
  return true;
}

void copyProgramName(const char* source, char* target) {
  size_t length = 0;
  for (const char* p = source ? source : ""; *p && length < kMaxProgramName; ++p) {
    const char c = *p;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    target[length++] = plain ? c : '_';
  }
  if (length == 0) {
    std::memcpy(target, "program", 8);
    return;
  }
  target[length] = 0;
}

}  // namespace

bool installCrashHandler(const char* folder, const char* programName) {
  std::lock_guard<std::mutex> guard(installLock);
  if (!folder || folder[0] != '/') {
    detail::setError("The crash report folder must be an absolute path", folder);
    return false;
  }
  if (std::strlen(folder) > kMaxFolder) {
    detail::setError("The crash report folder's path is too long");
    return false;
  }
  if (!createPrivateFolders(folder)) return false;

  Settings* previous = current.load();
  Settings* next = previous == &slots[0] ? &slots[1] : &slots[0];
  std::memset(next, 0, sizeof(*next));
  std::memcpy(next->folder, folder, std::strlen(folder) + 1);
  copyProgramName(programName, next->program);
  current.store(next);
  if (handlersInstalled) return true;

  // The first backtrace loads the unwinder, which must not happen inside the handler.
  void* frames[2];
  backtrace(frames, 2);
  if (!setAlternateStack()) return false;

  struct sigaction action;
  std::memset(&action, 0, sizeof(action));
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // The other fatal signals wait while one is handled: a fault inside the handler then ends
  // the process at once instead of entering the handler again.
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
  for (int signal : kSignals) {
    if (sigaction(signal, &action, nullptr) != 0) {
      detail::setErrnoError("Cannot install the crash handler");
      return false;
    }
  }
  handlersInstalled = true;
  return true;
}

bool prepareCrashStackForThread() { return setAlternateStack(); }

}  // namespace quarl::os
