// The process's crash handler: a fatal signal anywhere writes a short text report (signal,
// address, backtrace) into a private file of the report folder and ends the process with a
// non-zero status. The start-up objects install it before the entry function runs.
#pragma once

#include <string>

#include "engine/core/Types.h"

namespace quarl {

class CCrashDumpHandler {
public:
  // reportFolder: absolute UTF-8 path, created 0700 when missing. programName: the first part
  // of report names; null takes the running program's file name. askUser and dumpKind are
  // kept as the game sets them, but no question can be asked safely inside a signal handler
  // and the report is always text: neither changes what happens.
  CCrashDumpHandler(const std::string& reportFolder, bool askUser, s32 dumpKind, const char* programName = nullptr);
  // Clears the process's handler when it is this one; the system's handlers stay in place and
  // keep their own copy of folder and name.
  ~CCrashDumpHandler();

  CCrashDumpHandler(const CCrashDumpHandler&) = delete;
  CCrashDumpHandler& operator=(const CCrashDumpHandler&) = delete;

  // Makes this the process's handler. Once per process: false, changing nothing, when another
  // handler was installed before or the system's handlers cannot be set (logged as a warning;
  // the program runs on without reports).
  bool install();
  bool isInstalled() const { return installed; }

  // The installed handler, or null.
  static CCrashDumpHandler* get();

  const std::string& getReportFolder() const { return reportFolder; }
  // The folder (with its trailing '/') and the file name of the running program; both empty
  // when the system does not tell.
  const std::string& getProgramFolder() const { return programFolder; }
  const std::string& getProgramFileName() const { return programFileName; }
  // What report names start with (before the system layer makes it safe and cuts it short).
  const std::string& getReportName() const { return reportName; }
  bool getAskUser() const { return askUser; }
  s32 getDumpKind() const { return dumpKind; }

private:
  std::string reportFolder;
  std::string programFolder;
  std::string programFileName;
  std::string reportName;
  bool askUser;
  s32 dumpKind;
  bool installed;
};

}  // namespace quarl
