// The objects the program needs before anything else, built in this order and destroyed in
// the reverse one: the crash handler (installed at once), the single-instance guard and the
// three start-up path strings. The entry function calls startupObjects() first.
#pragma once

#include <string>

#include "engine/core/String.h"
#include "engine/platform/CrashHandler.h"
#include "engine/platform/SingleInstanceGuard.h"

namespace quarl {

struct SStartupSettings {
  // Every copy of the program uses the same name.
  const char* instanceName = "DovaZevide Instance";
  // Below the user's data base (XDG_DATA_HOME, else ~/.local/share), next to the game's data.
  const char* crashReportSubfolder = "Rainholm/CrashReports";
  // The game's choices; see CCrashDumpHandler.
  bool askBeforeReport = true;
  s32 dumpKind = 0;
};

class CStartupObjects {
public:
  explicit CStartupObjects(const SStartupSettings& settings = SStartupSettings());
  // Closes the guard, then lets the crash handler go.
  ~CStartupObjects();

  CStartupObjects(const CStartupObjects&) = delete;
  CStartupObjects& operator=(const CStartupObjects&) = delete;

  CCrashDumpHandler& getCrashHandler() { return crashHandler; }
  CSingleInstanceGuard& getGuard() { return guard; }

  // The entry function's first command-line argument (UTF-8) becomes the program path, its
  // folder part (with the trailing separator) the program folder; the working folder is the
  // current one.
  void setPaths(const char* firstArgument);
  // Empty until setPaths.
  const stringw& getProgramPath() const { return programPath; }
  const stringw& getProgramFolder() const { return programFolder; }
  const stringw& getWorkingFolder() const { return workingFolder; }

private:
  // Members in the order they are built.
  CCrashDumpHandler crashHandler;
  // Installed before the guard is made, so a crash while it is set up is reported.
  bool crashHandlerInstalled;
  CSingleInstanceGuard guard;
  stringw programPath;
  stringw programFolder;
  stringw workingFolder;
};

// The user's data base joined with the subfolder; empty when the user has no data base (the
// crash handler then stays off).
std::string getCrashReportFolder(const char* subfolder);

// The process's start-up objects with the game's settings, built on the first call and
// destroyed at exit.
CStartupObjects& startupObjects();

}  // namespace quarl
