// The crash handler's choices above the system layer: where reports go and what they are
// called. The signal-time work (bounded buffers, async-signal-safe calls only) is the layer's.
#include "engine/platform/CrashHandler.h"

#include <unistd.h>

#include <atomic>
#include <climits>

#include "engine/core/Logger.h"
#include "engine/core/Utf.h"
#include "engine/platform/os/CrashHandler.h"
#include "engine/platform/os/Error.h"

namespace quarl {

namespace {

// Read by get(). A successful install sets it, and the destructor of that same object clears it.
std::atomic<CCrashDumpHandler*> processHandler{nullptr};
// Set by the first install call whether or not that call succeeds, so every later call returns
// false at once.
std::atomic<bool> installedOnce{false};

std::string runningProgramPath() {
  char path[PATH_MAX];
  // readlink writes no terminator, so one byte is kept free and the returned length builds the
  // string. A failure or an empty result gives an empty path.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (length <= 0) return {};
  return std::string(path, static_cast<size_t>(length));
}

}  // namespace

CCrashDumpHandler::CCrashDumpHandler(const std::string& folder, bool ask, s32 kind, const char* programName)
    : reportFolder(folder), askUser(ask), dumpKind(kind), installed(false) {
  const std::string path = runningProgramPath();
  const size_t slash = path.find_last_of('/');
  // Without any '/', both parts stay empty, and the report name is then empty too unless
  // programName was given.
  if (slash != std::string::npos) {
    programFolder = path.substr(0, slash + 1);
    programFileName = path.substr(slash + 1);
  }
  reportName = programName ? programName : programFileName;
}

CCrashDumpHandler::~CCrashDumpHandler() {
  CCrashDumpHandler* self = this;
  // Clears the pointer only while it still holds this object. Otherwise self receives the current
  // value and the installed handler stays.
  processHandler.compare_exchange_strong(self, nullptr);
}

bool CCrashDumpHandler::install() {
  if (installedOnce.exchange(true)) return false;
  if (!os::installCrashHandler(reportFolder.c_str(), reportName.c_str())) {
    CLogger::getInstance()->log(stringw(u"Cannot install the crash handler: ") + utf8ToUtf16(os::lastError()),
                                ELL_WARNING);
    return false;
  }
  installed = true;
  processHandler.store(this);
  return true;
}

CCrashDumpHandler* CCrashDumpHandler::get() { return processHandler.load(); }

}  // namespace quarl
