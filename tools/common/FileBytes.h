// Whole-file reading for the content tools. A path the user or a data folder names may be a
// folder, unreadable or vanish midway: each gives a reason naming the path, never an exception.
#pragma once

#include <string>

namespace quarl::tools {

// The file's bytes; false with the reason ("it is a folder", the system's text) when it is not
// a regular file that can be read to its end.
bool readFileBytes(const std::string& path, std::string& bytes, std::string& reason);

}  // namespace quarl::tools
