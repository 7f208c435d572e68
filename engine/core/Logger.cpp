// Console lines end in CR LF (the line itself carries the CR); file lines end in a single CR,
// as the log file has always been read by tools that expect exactly that.
#include "engine/core/Logger.h"

#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "engine/core/Utf.h"

namespace quarl {

namespace {

const char* const kPrefixes[5] = {"DBG: ", "INF: ", "WRN: ", "ERR: ", "USR: "};

CLogger* instance = nullptr;
// Set once the logger has gone at exit; a debugger can tell "destroyed" from "never made".
bool destroyed = false;

CLogger::Observer observer = nullptr;
void* observerContext = nullptr;

// Never destroyed: an exit-time destructor that runs after the logger's own exit handler may
// still create a logger, and must find this lock alive.
CCriticalSection& loggerSingletonLock() {
  alignas(CCriticalSection) static unsigned char storage[sizeof(CCriticalSection)];
  static CCriticalSection* lock = new (storage) CCriticalSection();
  return *lock;
}

// Byte-exact UTF-16LE, whatever the host order.
void writeUnits(std::FILE* f, const wchar* units, u32 count) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * 2);
  for (u32 i = 0; i < count; ++i) {
    bytes += static_cast<char>(units[i] & 0xFF);
    bytes += static_cast<char>(units[i] >> 8);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
}

void writeAscii(std::FILE* f, const char* text) {
  stringw wide(text);
  writeUnits(f, wide.c_str(), wide.size());
}

}  // namespace

CLogger::CLogger() : minimumLevel(1), file(nullptr), lock(new CCriticalSection()) {
  instance = this;
  destroyed = false;
}

CLogger::~CLogger() {
  if (file) std::fclose(file);
  file = nullptr;
  dropAndNull(lock);
  instance = nullptr;
  destroyed = true;
}

CLogger* CLogger::getInstance() {
  if (instance) return instance;
  CCriticalSection& singletonLock = loggerSingletonLock();
  singletonLock.lock();
  if (!instance) {
    destroyed = false;
    new CLogger();
    std::atexit(&CLogger::destroyAtExit);
  }
  CLogger* result = instance;
  singletonLock.unlock();
  return result;
}

void CLogger::destroyAtExit() {
  if (!instance) return;
  CCriticalSection& singletonLock = loggerSingletonLock();
  singletonLock.lock();
  if (instance) {
    instance->drop();
    instance = nullptr;
    destroyed = true;
  }
  singletonLock.unlock();
}

void CLogger::log(const stringw& text, s32 level) {
  if (level < minimumLevel) return;
  // Levels outside the table take the nearest prefix rather than reading past it.
  s32 index = level < 0 ? 0 : (level > 4 ? 4 : level);
  stringw line(kPrefixes[index]);
  line.append(text);
  line.append(static_cast<wchar>('\r'));

  // Written as bytes, never through a format, so '%' in a message stays as it is.
  std::string console = utf16ToUtf8(line.c_str(), line.size());
  console += '\n';
  std::fwrite(console.data(), 1, console.size(), stdout);
  std::fflush(stdout);

  // The file may be swapped by openLogFile on another thread, so it is only looked at locked;
  // the observer hears one line at a time, whichever threads log (content loads decode on
  // worker threads). The lock is recursive: an observer may log.
  lock->lock();
  if (file) {
    writeUnits(file, line.c_str(), line.size());
    std::fflush(file);
  }
  if (observer) observer(observerContext, level, text);
  lock->unlock();
}

void CLogger::log(const wchar* text, s32 level) { log(stringw(text), level); }

void CLogger::log(const char* text, s32 level) { log(stringw(text), level); }

void CLogger::log(const stringc& text, s32 level) { log(stringw(text), level); }

void CLogger::logTrace(const stringc&, s32) {}

void CLogger::setMinimumLevel(s32 level) {
  if (level < 5) minimumLevel = level;
}

void CLogger::openLogFile(const stringw& path, bool append) {
  lock->lock();
  if (file) {
    std::fclose(file);
    file = nullptr;
  }

  // Paths cross to the system as UTF-8 with '/' separators.
  stringw systemPath(path);
  for (u32 i = 0; i < systemPath.size(); ++i)
    if (systemPath[i] == static_cast<wchar>('\\')) systemPath[i] = static_cast<wchar>('/');
  std::string utf8Path = utf16ToUtf8(systemPath.c_str(), systemPath.size());

  file = std::fopen(utf8Path.c_str(), append ? "ab" : "wb");
  if (file) {
    std::setvbuf(file, nullptr, _IONBF, 0);

    const wchar bom = 0xFEFF;
    writeUnits(file, &bom, 1);

    tzset();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    char clock[16];
    std::snprintf(date, sizeof(date), "%02d/%02d/%02d", (local.tm_mon + 1) % 100, local.tm_mday % 100,
                  local.tm_year % 100);
    std::snprintf(clock, sizeof(clock), "%02d:%02d:%02d", local.tm_hour % 100, local.tm_min % 100,
                  local.tm_sec % 100);

    const char* rule = "\r---------------------------------------------------------------\r";
    writeAscii(file, rule);
    writeAscii(file, "Logging started, ");
    writeAscii(file, date);
    writeAscii(file, " ");
    writeAscii(file, clock);
    writeAscii(file, rule);
    std::fflush(file);
  }
  lock->unlock();
}

void CLogger::setObserver(Observer fn, void* context) {
  observer = fn;
  observerContext = context;
}

}  // namespace quarl
