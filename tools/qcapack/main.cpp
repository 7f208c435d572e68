// qcapack: packs files and folders into a packed archive (qca) for the engine to mount.
// The password comes from the command line or, so that it stays out of process listings and
// shell history, from an environment variable; without one the archive is not scrambled.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "tools/common/FileBytes.h"
#include "tools/qcapack/PackedWriter.h"

namespace fs = std::filesystem;
using quarl::tools::PackedEntry;

namespace {

// To stdout when asked for, to stderr after a mistake.
void usage(std::FILE* out = stderr) {
  std::fprintf(out,
               "usage: qcapack -o ARCHIVE.qca [--password TEXT | --password-env NAME] PATH...\n"
               "  A file is stored under the path as given; a folder stores every file below it\n"
               "  under its path relative to that folder. Entries are sorted by name.\n");
}

// A file to pack, found and measured but not read yet.
struct Input {
  fs::path path;
  std::string name;
  std::uintmax_t size = 0;
};

bool readWhole(const fs::path& path, std::vector<std::uint8_t>& out) {
  std::string bytes, reason;
  if (!quarl::tools::readFileBytes(path.string(), bytes, reason)) return false;
  out.assign(bytes.begin(), bytes.end());
  return true;
}

// Archive names use '/' and never start with "./".
std::string archiveName(const std::string& path) {
  std::string name = path;
  while (name.size() > 2 && name.compare(0, 2, "./") == 0) name.erase(0, 2);
  return name;
}

bool addFile(const fs::path& path, const std::string& name, std::vector<Input>& inputs) {
  const std::string problem = quarl::tools::checkPackedName(name);
  if (!problem.empty()) {
    std::fprintf(stderr, "qcapack: %s: %s\n", name.c_str(), problem.c_str());
    return false;
  }
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) {
    std::fprintf(stderr, "qcapack: cannot read %s\n", path.c_str());
    return false;
  }
  inputs.push_back({path, name, size});
  return true;
}

// The archive being written, so that packing a folder that holds it leaves it out.
fs::path outputPath;

bool isOutput(const fs::path& path) {
  std::error_code ec;
  return !outputPath.empty() && fs::equivalent(path, outputPath, ec);
}

bool addPath(const std::string& arg, std::vector<Input>& entries) {
  std::error_code ec;
  const fs::path root(arg);
  if (fs::is_regular_file(root, ec)) return addFile(root, archiveName(arg), entries);
  if (!fs::is_directory(root, ec)) {
    std::fprintf(stderr, "qcapack: no such file or folder: %s\n", arg.c_str());
    return false;
  }
  bool ok = true;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec) || isOutput(it->path())) continue;
    ok = addFile(it->path(), it->path().lexically_relative(root).generic_string(), entries) && ok;
  }
  if (ec) {
    std::fprintf(stderr, "qcapack: cannot list %s: %s\n", arg.c_str(), ec.message().c_str());
    return false;
  }
  return ok;
}

// Written beside the target and renamed over it, so a failed run never leaves half an archive.
bool writeArchive(const std::string& target, const std::vector<std::uint8_t>& bytes) {
  const std::string temp = target + ".tmp" + std::to_string(static_cast<long>(getpid()));
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "qcapack: cannot create %s: %s\n", temp.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  ok = std::fflush(f) == 0 && ok;
  ok = fsync(fileno(f)) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "qcapack: cannot write %s: %s\n", target.c_str(), std::strerror(errno));
    std::remove(temp.c_str());
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::string password;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if ((arg == "-o" || arg == "--output") && hasValue) {
      output = argv[++i];
    } else if ((arg == "-p" || arg == "--password") && hasValue) {
      password = argv[++i];
    } else if (arg == "--password-env" && hasValue) {
      const char* name = argv[++i];
      const char* value = std::getenv(name);
      if (!value) {
        std::fprintf(stderr, "qcapack: environment variable %s is not set\n", name);
        return 2;
      }
      password = value;
    } else if (arg == "-h" || arg == "--help") {
      usage(stdout);
      return 0;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) inputs.push_back(argv[i]);
    } else if (!arg.empty() && arg[0] == '-') {
      usage();
      return 2;
    } else {
      inputs.push_back(arg);
    }
  }
  if (output.empty() || inputs.empty()) {
    usage();
    return 2;
  }

  outputPath = output;
  std::vector<Input> files;
  bool ok = true;
  for (const std::string& input : inputs) ok = addPath(input, files) && ok;
  if (!ok) return 1;

  // A fixed order makes the output reproducible whatever order the folder listing gave.
  std::sort(files.begin(), files.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
  for (std::size_t i = 1; i < files.size(); ++i) {
    if (files[i].name == files[i - 1].name) {
      std::fprintf(stderr, "qcapack: %s is given twice\n", files[i].name.c_str());
      return 1;
    }
  }

  // Measured before anything is read: inputs past the format's limit are never loaded.
  std::vector<std::string> names;
  std::vector<std::uint64_t> sizes;
  for (const Input& file : files) {
    names.push_back(file.name);
    sizes.push_back(file.size);
  }
  if (quarl::tools::packedArchiveSize(names, sizes) > quarl::tools::kMaxPackedArchiveSize) {
    std::fprintf(stderr, "qcapack: archive would be larger than 2 GiB\n");
    return 1;
  }

  std::vector<PackedEntry> entries;
  for (const Input& file : files) {
    PackedEntry entry;
    entry.name = file.name;
    if (!readWhole(file.path, entry.data)) {
      std::fprintf(stderr, "qcapack: cannot read %s\n", file.path.c_str());
      return 1;
    }
    entries.push_back(std::move(entry));
  }

  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!quarl::tools::buildPackedArchive(entries, password, bytes, error)) {
    std::fprintf(stderr, "qcapack: %s\n", error.c_str());
    return 1;
  }
  return writeArchive(output, bytes) ? 0 : 1;
}
