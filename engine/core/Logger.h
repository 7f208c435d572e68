// The one logger: every diagnostic line goes to standard output (UTF-8) and, when a log file is
// open, to that file as UTF-16LE. Lines carry a level and its prefix ("DBG: " .. "USR: ").
#pragma once

#include <cstdio>

#include "engine/core/CriticalSection.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

enum ELogLevel : s32 {
  ELL_DEBUG = 0,
  ELL_INFORMATION = 1,
  ELL_WARNING = 2,
  ELL_ERROR = 3,
  ELL_USER = 4,
};

class CLogger : public IReferenceCounted {
public:
  // The singleton, created on first use (again after its exit-time destruction, for loggers
  // used by later exit-time destructors). No new reference is handed out.
  static CLogger* getInstance();

  void log(const stringw& text, s32 level);
  void log(const wchar* text, s32 level);
  // 8-bit text is widened byte by byte, like the string class does.
  void log(const char* text, s32 level);
  void log(const stringc& text, s32 level);
  // Routine notices that are never written anywhere.
  void logTrace(const stringc& text, s32 level);

  // Levels of 5 or more are ignored; a negative level lets every line through.
  void setMinimumLevel(s32 level);
  s32 getMinimumLevel() const { return minimumLevel; }

  // Replaces any open log file; a file that cannot be opened is silently absent.
  void openLogFile(const stringw& path, bool append);

  // Test hook: called with the text (without prefix) of every line that passes the minimum
  // level. Null removes it. Process-wide, it survives the logger's re-creation.
  using Observer = void (*)(void* context, s32 level, const stringw& text);
  static void setObserver(Observer observer, void* context);

  ~CLogger() override;
  CLogger(const CLogger&) = delete;
  CLogger& operator=(const CLogger&) = delete;

private:
  CLogger();
  static void destroyAtExit();

  s32 minimumLevel;
  std::FILE* file;
  CCriticalSection* lock;
};

}  // namespace quarl
