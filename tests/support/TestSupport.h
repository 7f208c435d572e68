// Helpers for tests: private temporary folders and the source tree's fixture files.
#pragma once

#include <string>

namespace quarl::test {

// A fresh folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

private:
  std::string path_;
};

// Absolute path of a file under tests/fixtures in the source tree.
std::string fixturePath(const std::string& relative);

// Whole file as bytes; empty when it cannot be read.
std::string readFileBytes(const std::string& path);
// Writes bytes to a file, replacing it; false on failure.
bool writeFileBytes(const std::string& path, const std::string& bytes);

// Runs a shell command line built by the test itself (tools such as zip); returns its exit status.
int runCommand(const std::string& commandLine);

}  // namespace quarl::test
