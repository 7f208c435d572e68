// Where the program keeps its data per user: the XDG data folder with the publisher and
// title below it. Linux has no machine-wide folder that every user may write, so the
// "common" folder lives under the same per-user base; all folders are private (0700).
#pragma once

#include <string>

#include "engine/core/String.h"

namespace quarl::os {

// The per-user base (UTF-8, no trailing '/'): $XDG_DATA_HOME when it is an absolute path,
// else <home>/.local/share with home from $HOME or, without it, the password database.
// Empty when no home can be found.
std::string dataHome();

// The user's documents folder (UTF-8, no trailing '/'): XDG_DOCUMENTS_DIR of the user-dirs
// file in $XDG_CONFIG_HOME (else <home>/.config), as xdg-user-dir reads it ("$HOME/..." or an
// absolute path); the home folder itself when the file names none. Empty without a home.
std::string documentsFolder();

// Creates the folder and every missing parent with mode 0700. True when it is a folder
// afterwards. Existing folders keep their mode.
bool createPrivateFolders(const std::string& path);

// <dataHome>/<publisher>/<title>, created when missing (empty names add no level; '\' in a
// name separates levels as '/'). Empty when there is no base. A failed creation still gives
// the path: the file operations that follow report their own failures.
stringw userDataFolder(const stringw& publisher, const stringw& title);
// <userDataFolder>/common: the machine-wide profile's place, kept apart from the user's.
stringw commonDataFolder(const stringw& publisher, const stringw& title);

}  // namespace quarl::os
