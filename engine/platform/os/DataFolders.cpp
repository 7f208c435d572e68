// Data folders on the XDG layout. New folders are exactly 0700, so nothing the program writes
// there is ever open to other users.
#include "engine/platform/os/DataFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "engine/core/Utf.h"
#include "engine/platform/os/Error_internal.h"

namespace quarl::os {

namespace {

// $HOME wins only when it is an absolute path; otherwise the password entry of the real user id is
// asked, and an empty string comes back when neither gives an absolute path. Trailing slashes are
// left for the callers to trim.
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  // getpwuid_r's buffer size is only a hint; grow it when the entry does not fit.
  std::vector<char> buffer(4096);
  // Tries 4096, 8192 and so on up to 131072 bytes; an entry that still does not fit gives an empty
  // result.
  for (int attempt = 0; attempt < 6; ++attempt) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int error = getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    // Any other error, a missing entry or a relative home folder ends the search with no result.
    if (error == 0 && found && found->pw_dir && found->pw_dir[0] == '/') return found->pw_dir;
    break;
  }
  return {};
}

// A lone "/" is kept so the root stays a path: "/a//" becomes "/a", while "/" stays "/".
void trimTrailingSlashes(std::string& path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
}

// Needs a non-empty path, since it reads path.back(). A '/' is added only when neither side has
// one, then the trailing slash is trimmed: "/h/.local/share" with "Acme\" gives level "Acme/",
// then "/h/.local/share/Acme/", then "/h/.local/share/Acme".
void appendLevel(std::string& path, const stringw& name) {
  std::string level = utf16ToUtf8(name.c_str(), name.size());
  std::replace(level.begin(), level.end(), '\\', '/');
  if (level.empty()) return;
  if (path.back() != '/' && level.front() != '/') path += '/';
  path += level;
  trimTrailingSlashes(path);
}

std::string dataFolder(const stringw& publisher, const stringw& title, bool common) {
  std::string path = dataHome();
  // Checked first because appendLevel reads the last character; the empty path goes back with the
  // error recorded.
  if (path.empty()) {
    detail::setError("No home folder for the data folders");
    return path;
  }
  appendLevel(path, publisher);
  appendLevel(path, title);
  if (common) path += "/common";
  // The result of the creation is ignored, so the caller gets the path either way.
  createPrivateFolders(path);
  return path;
}

}  // namespace

std::string dataHome() {
  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored in favour of the home folder.
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    base = homeFolder();
    if (base.empty()) return base;
    trimTrailingSlashes(base);
    // A home of "/" gives "/.local/share", not "//.local/share".
    base += base == "/" ? ".local/share" : "/.local/share";
  }
  trimTrailingSlashes(base);
  return base;
}

std::string documentsFolder() {
  std::string home = homeFolder();
  if (home.empty()) return home;
  trimTrailingSlashes(home);
  std::string config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/')
    config = xdg;
  else
    config = home + "/.config";
  trimTrailingSlashes(config);

  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=\"";
  // The first line wins that, after leading blanks, starts with the key and its opening quote, has
  // a closing quote and holds an accepted value; nothing inside is unescaped. A missing file reads
  // no line and gives the home folder.
  while (std::getline(in, line)) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    const size_t from = start + key.size();
    const size_t close = line.find('"', from);
    if (close == std::string::npos) continue;
    std::string value = line.substr(from, close - from);
    // "$HOME/Documents" becomes <home>/Documents and "$HOME" alone the home itself; "$HOMEX/..."
    // fails both tests and is skipped as relative.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/'))
      value = home + value.substr(5);
    else if (value.empty() || value[0] != '/')
      continue;
    trimTrailingSlashes(value);
    return value;
  }
  return home;
}

bool createPrivateFolders(const std::string& path) {
  if (path.empty()) return false;
  // Each prefix ending before a '/', then the whole path.
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // The search for '/' starts at 1, so an absolute path's leading '/' gives no empty prefix:
    // "/a/b/c" makes "/a", "/a/b", then "/a/b/c". Prefixes ending in '/', from a doubled slash,
    // are skipped.
    const std::string prefix = end == std::string::npos ? path : path.substr(0, end);
    if (!prefix.empty() && prefix.back() != '/') {
      // EEXIST is accepted even when the name is a file, and the final stat catches that case.
      // Only folders made here get the chmod, so existing ones keep their mode.
      if (mkdir(prefix.c_str(), 0700) == 0) {
        // A restrictive umask would leave even the owner out.
        chmod(prefix.c_str(), 0700);
      } else if (errno != EEXIST) {
        detail::setErrnoError("Cannot create the folder");
        return false;
      }
    }
    if (end == std::string::npos) break;
  }
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

stringw userDataFolder(const stringw& publisher, const stringw& title) {
  const std::string path = dataFolder(publisher, title, false);
  return utf8ToUtf16(path.c_str(), static_cast<u32>(path.size()));
}

stringw commonDataFolder(const stringw& publisher, const stringw& title) {
  const std::string path = dataFolder(publisher, title, true);
  return utf8ToUtf16(path.c_str(), static_cast<u32>(path.size()));
}

}  // namespace quarl::os
