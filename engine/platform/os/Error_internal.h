// Recording failures for lastError(); used by the layer's own sources only.
#pragma once

namespace quarl::os::detail {

// what, then ": " and detail when detail is not empty. Truncated to a fixed size.
void setError(const char* what, const char* detail = nullptr);
// what, then ": " and the text of errno's current value.
void setErrnoError(const char* what);

}  // namespace quarl::os::detail
