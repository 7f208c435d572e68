// Child processes for tests that must crash, hold a lock or change signal handling without
// taking the test program with them, a pipe to step them along, and what crash reports leave.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarl::test {

// Runs body in a child process, which exits with body's result.
pid_t spawnChild(const std::function<int()>& body);
// The child's raw wait status; -1 when it cannot be waited for.
int waitStatusOf(pid_t pid);
// The exit code, or 1000 + the signal that ended the child; -1 when it cannot be waited for.
int exitCodeOf(pid_t pid);
// spawnChild, then exitCodeOf.
int runChild(const std::function<int()>& body);

// One byte through a pipe tells the other process "now".
class Pipe {
public:
  Pipe();
  ~Pipe();
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  void signal() const;
  // Up to ms for one byte.
  bool wait(int ms = 20000) const;

private:
  int fds[2] = {-1, -1};
};

// The folder's entries but "." and ".."; empty when it cannot be read.
std::vector<std::string> filesIn(const std::string& folder);

// Whether the file is named <program>.<digits>.<digits>.crash.txt.
bool isCrashReportName(const std::string& file, const std::string& program);

// Not null: the sanitizer would stop a null store before it faults.
inline volatile std::uintptr_t unmappedAddress = 16;
// A store to unmapped memory: a real SIGSEGV with a known fault address.
void writeToUnmappedAddress();

}  // namespace quarl::test
