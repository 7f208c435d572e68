/*
 * Sets or removes an environment variable for a scope and restores its earlier value or absence
 * afterwards.
 */
#include "tests/support/EnvironmentGuard.h"

#include <cstdlib>

namespace quarl::test {

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // saved_ stays empty for an absent variable, so the destructor unsets it.
  if (const char* old = std::getenv(name)) saved_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (saved_)
    setenv(name_.c_str(), saved_->c_str(), 1);
  else
    unsetenv(name_.c_str());
}

EnvTempDir::EnvTempDir(const char* variable, const std::string& below)
    : env_(variable, below.empty() ? path() : file(below)) {}

}  // namespace quarl::test
