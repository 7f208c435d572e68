// The start-up objects. They are built on the entry function's first call, not during static
// initialisation: their order against other files' statics is then fixed, and every name
// constant and the logger exist before they do.
#include "engine/platform/StartupObjects.h"

#include "engine/core/Utf.h"
#include "engine/platform/Path.h"
#include "engine/platform/os/DataFolders.h"

namespace quarl {

std::string getCrashReportFolder(const char* subfolder) {
  std::string folder = os::dataHome();
  if (folder.empty()) return folder;
  if (subfolder && subfolder[0]) {
    if (folder.back() != '/') folder += '/';
    folder += subfolder;
  }
  return folder;
}

CStartupObjects::CStartupObjects(const SStartupSettings& settings)
    : crashHandler(getCrashReportFolder(settings.crashReportSubfolder), settings.askBeforeReport, settings.dumpKind),
      crashHandlerInstalled(crashHandler.install()),
      guard(settings.instanceName) {}

CStartupObjects::~CStartupObjects() { guard.close(); }

void CStartupObjects::setPaths(const char* firstArgument) {
  programPath = utf8ToUtf16(firstArgument);
  programFolder = io::getDirectoryPart(programPath);
  workingFolder = io::getWorkingDirectory();
}

CStartupObjects& startupObjects() {
  static CStartupObjects objects;
  return objects;
}

}  // namespace quarl
