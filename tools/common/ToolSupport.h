// What the content tools share: files that appear under their final name only once they are
// complete, PNG input and output through the engine's own image code, the packed pages, option
// numbers and XML text escaping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Color.h"
#include "tools/common/RectPacker.h"

namespace quarl::video {
class CImage;
}

namespace quarl::tools {

// A name beside target for a file being written: same folder, unique to this process and call.
std::string temporaryNameFor(const std::string& target);

// Syncs the finished temporary file to disk and renames it over target; on failure the
// temporary file is removed and the reason is in error.
bool commitTemporary(const std::string& temporary, const std::string& target, std::string& error);

// Writes bytes through a temporary file, so target is either the old file or the new one.
bool writeFileAtomically(const std::string& target, const std::string& bytes, std::string& error);

// An 8-bit PNG (RGBA when the image has alpha), written through a temporary file.
bool writePngAtomically(const std::string& target, const video::CImage* image, std::string& error);

// Any image the engine reads (PNG, JPEG, split formats), converted to A8R8G8B8; null with the
// reason in error.
video::CImage* readImageArgb(const std::string& path, std::string& error);

// Text for an XML attribute value in double quotes.
std::string xmlEscape(const std::string& text);

// The file's bytes; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes);

// A whole decimal number from low to high and nothing else.
bool parseNumber(const char* text, long low, long high, std::uint32_t& value);

// One A8R8G8B8 image of each packed page's size, filled with fill, and the page files' names
// beside output: <output stem>_0.png, <output stem>_1.png, ...
void createPages(const std::vector<PackPage>& pages, SColor fill, const std::string& output,
                 std::vector<video::CImage*>& images, std::vector<std::string>& names);

// Writes every page under its name in output's folder; false at the first that fails.
bool writePages(const std::string& output, const std::vector<video::CImage*>& images,
                const std::vector<std::string>& names, std::string& error);

}  // namespace quarl::tools
