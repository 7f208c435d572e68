// What the content tools share: outputs that appear under their final names only once all of
// them are complete, PNG input and output through the engine's own image code, the packed
// pages, options, numbers and XML text escaping.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "tools/common/RectPacker.h"

namespace quarl::video {
class CImage;
}

namespace quarl::tools {

// Outputs that must appear together, such as a collection and the pages it describes. Each is
// written under a temporary name beside its target; only once every one is written are they
// synced and renamed into place, in the order added. Whatever is not committed is removed, so
// a run that fails on the way leaves the old outputs as they were.
class OutputSet {
public:
  OutputSet() = default;
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // False with the reason in error when the file cannot be written in full.
  bool addBytes(const std::string& target, const std::string& bytes, std::string& error);
  // An 8-bit PNG, RGBA when the image has alpha.
  bool addPng(const std::string& target, const video::CImage* image, std::string& error);
  // Syncs every file, then renames each over its target.
  bool commit(std::string& error);

private:
  // The temporary name for target, recorded for removal; empty when target cannot be written.
  std::string stage(const std::string& target, std::string& error);

  struct Staged {
    std::string temporary, target;
  };
  std::vector<Staged> staged_;
};

// Any image the engine reads (PNG, JPEG, split formats), converted to A8R8G8B8; null with the
// reason in error.
video::CImage* readImageArgb(const std::string& path, std::string& error);

// Text for an XML attribute value in double quotes.
std::string xmlEscape(const std::string& text);

// A whole decimal number from low to high and nothing else.
bool parseNumber(const char* text, long low, long high, std::uint32_t& value);

// One A8R8G8B8 image of each packed page's size, filled with fill, and the page files' names
// beside output: <output stem>_0.png, <output stem>_1.png, ...
void createPages(const std::vector<PackPage>& pages, SColor fill, const std::string& output,
                 std::vector<video::CImage*>& images, std::vector<std::string>& names);

// Adds every page under its name in output's folder; false at the first that fails.
bool addPages(OutputSet& outputs, const std::string& output, const std::vector<video::CImage*>& images,
              const std::vector<std::string>& names, std::string& error);

// Whether arg is one of the options that take a value while no value follows it; says so on
// standard error after the tool's name.
bool valueMissing(const char* tool, const std::string& arg, bool hasValue, std::initializer_list<const char*> options);

}  // namespace quarl::tools
