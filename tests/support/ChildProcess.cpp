/*
 * Runs test code in forked child processes so crashes, locks or signal changes stay out of the
 * test program, and reports how each child ended. spawnChild forks and waitStatusOf or exitCodeOf
 * collect the result, which runChild combines. Pipe lets one process block until another writes a
 * byte. filesIn and isCrashReportName let a test find the crash reports a child left in a folder.
 */
#include "tests/support/ChildProcess.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quarl::test {

pid_t spawnChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit skips atexit handlers and stdio flushing, so the child does not flush output buffers it
  // inherited from the parent.
  if (pid == 0) _exit(body());
  return pid;
}

int waitStatusOf(pid_t pid) {
  int status = 0;
  // waitpid returns the pid only when this child was reaped, so any other result becomes -1.
  return waitpid(pid, &status, 0) == pid ? status : -1;
}

int exitCodeOf(pid_t pid) {
  const int status = waitStatusOf(pid);
  if (status == -1) return -1;
  // A child killed by SIGKILL (9) gives 1009, which keeps signal endings apart from exit codes 0
  // to 255.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

int runChild(const std::function<int()>& body) { return exitCodeOf(spawnChild(body)); }

Pipe::Pipe() { EXPECT_EQ(pipe(fds), 0); }

Pipe::~Pipe() {
  close(fds[0]);
  close(fds[1]);
}

void Pipe::signal() const {
  const char byte = 1;
  (void)!write(fds[1], &byte, 1);
}

bool Pipe::wait(int ms) const {
  struct pollfd ready = {fds[0], POLLIN, 0};
  char byte = 0;
  // Times out with false when poll sees nothing readable within ms, and consumes exactly one byte,
  // so each signal wakes one wait.
  return poll(&ready, 1, ms) == 1 && read(fds[0], &byte, 1) == 1;
}

std::vector<std::string> filesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

bool isCrashReportName(const std::string& file, const std::string& program) {
  const std::string suffix = ".crash.txt";
  if (file.compare(0, program.size() + 1, program + ".") != 0 || file.size() <= program.size() + 1 + suffix.size() ||
      file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  // For program "game" and file "game.123.45.crash.txt" this yields "123.45".
  const std::string numbers = file.substr(program.size() + 1, file.size() - program.size() - 1 - suffix.size());
  const size_t dot = numbers.find('.');
  // Only the first dot is located, so a second dot fails the digit loop below as a non-digit.
  if (dot == std::string::npos || dot == 0 || dot + 1 == numbers.size()) return false;
  for (size_t i = 0; i < numbers.size(); ++i)
    if (i != dot && (numbers[i] < '0' || numbers[i] > '9')) return false;
  return true;
}

void writeToUnmappedAddress() { *reinterpret_cast<volatile int*>(unmappedAddress) = 1; }

}  // namespace quarl::test
