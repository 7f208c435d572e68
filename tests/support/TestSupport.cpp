/*
 * Filesystem and shell helpers for tests: a uniquely named temporary folder that deletes itself, a
 * fixture path rooted at QUARL_SOURCE_DIR or a built-in default, whole-file byte reads and writes,
 * and a shell command's exit status.
 */
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quarl::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarl-test-XXXXXX").string();
  // mkdtemp fills in the trailing XXXXXX in place, so pattern then holds the new folder's name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string fixturePath(const std::string& relative) {
  const char* root = std::getenv("QUARL_SOURCE_DIR");
  std::string base = root ? root : QUARL_SOURCE_DIR_DEFAULT;
  return base + "/tests/fixtures/" + relative;
}

std::string readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing file and an empty file both give an empty string.
  if (!in) return {};
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool writeFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

int runCommand(const std::string& commandLine) {
  int status = std::system(commandLine.c_str());
  if (status == -1) return -1;
  // WEXITSTATUS takes the exit code out of the wait status that system returns.
  return WEXITSTATUS(status);
}

}  // namespace quarl::test
