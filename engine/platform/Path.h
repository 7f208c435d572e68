// Path utilities on the engine's wide strings. Both '/' and '\' separate, ':' marks a drive,
// results use '/'. Only the functions that touch the disk convert to the system's form.
#pragma once

#include <string>

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::io {

// Up to and including the last '/', '\' or ':'; empty when there is none or it comes first.
stringw getDirectoryPart(const stringw& path);
// After the last '/', '\' or ':'; the whole path when there is none.
stringw getFileNamePart(const stringw& path);
// After the last '.' that follows the last '/' or '\'; without the dot, case kept.
stringw getFileExtension(const stringw& path);

// "C" for a drive path, the network prefix for a "//server/share" path, "/" for a path
// starting with a single '/' (the Linux root); empty when the path is relative.
stringw getRoot(const stringw& path);
bool isAbsolutePath(const stringw& path);

// path expressed relative to the folder of the base file; unchanged when the base is empty
// or the two roots differ.
stringw makeRelativePath(const stringw& baseFile, const stringw& path);
// A path relative to the base file's folder made relative to the working directory (or
// absolute, when the base is). Leading "./" and "../" are folded into the folder.
stringw resolvePath(const stringw& baseFile, const stringw& path);

// Lexical: joined to the working directory when relative, "." and ".." segments folded,
// '/' separators. The path need not exist. Empty when the working directory is unknown.
stringw getAbsolutePath(const stringw& path);
// Empty on failure.
stringw getWorkingDirectory();
bool setWorkingDirectory(const stringw& path);

// Folders are created private to the user (0700). Recursive creation makes every prefix
// ending at a separator in turn, skipping those that exist; the answer is whether the last
// creation succeeded, so false when the final folder already existed.
bool createDirectory(const stringw& path, bool recursive);
// Only an empty folder is removed.
bool removeDirectory(const stringw& path);

// The disk boundary: UTF-8 with every '\' turned into '/'.
std::string toSystemPath(const stringw& path);

}  // namespace quarl::io
