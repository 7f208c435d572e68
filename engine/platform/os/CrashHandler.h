// Reports a crash: fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) write a short
// text report (signal, fault address, backtrace) into a private file of a folder chosen at
// installation, then end the process with the signal's own status. Nothing is asked: the
// handler only does what is safe inside a signal handler.
#pragma once

namespace quarl::os {

// Reports are named <program>.<seconds since 1970>.<process id>.crash.txt and made mode 0600.
//
// Installs the handlers, with an alternate signal stack for the calling thread, so a stack
// overflow is reported too. folder: absolute UTF-8 path, created (0700) when missing;
// programName: the first part of report names, cut to 64 characters, characters other than
// letters, digits, '.', '-' and '_' made '_'. A later call only changes folder and name.
// False when the folder is unusable (too long, cannot be created) or a handler cannot be set.
bool installCrashHandler(const char* folder, const char* programName);

// Gives the calling thread its own alternate signal stack, so a stack overflow on it can be
// reported as well. The stack is kept for the rest of the process.
bool prepareCrashStackForThread();

}  // namespace quarl::os
