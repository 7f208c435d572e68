// Environment variables set for a scope and put back after it, and temporary folders that
// stand in for the user's folders through them (XDG_DATA_HOME, HOME, XDG_RUNTIME_DIR, ...).
#pragma once

#include <optional>
#include <string>

#include "tests/support/TestSupport.h"

namespace quarl::test {

// Sets the variable (removes it for a null value) while it lives; then restores what was there.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::optional<std::string> saved_;
};

// A fresh temporary folder that the variable names while it lives: the folder itself, or the
// path below it when one is given (left for the code under test to make).
class EnvTempDir : public TempDir {
public:
  explicit EnvTempDir(const char* variable, const std::string& below = std::string());

private:
  ScopedEnv env_;
};

}  // namespace quarl::test
