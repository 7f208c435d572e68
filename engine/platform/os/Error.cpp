// Per-thread storage of the last failure; a fixed buffer, so recording a failure never
// allocates (it may happen while memory is short).
#include "engine/platform/os/Error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/os/Error_internal.h"

namespace quarl::os {

namespace {
thread_local char errorText[512];
}  // namespace

const char* lastError() { return errorText; }

namespace detail {

void setError(const char* what, const char* detail) {
  if (detail && *detail)
    std::snprintf(errorText, sizeof(errorText), "%s: %s", what, detail);
  else
    std::snprintf(errorText, sizeof(errorText), "%s", what);
}

void setErrnoError(const char* what) {
  const int code = errno;
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof(buffer));
  setError(what, text);
}

}  // namespace detail
}  // namespace quarl::os
