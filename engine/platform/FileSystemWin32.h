// The platform device's file system: the portable one with a disk test that honours wildcards
// and the special folders computed from the device's settings when none has been set.
#pragma once

#include "engine/platform/CFileSystem.h"

namespace quarl::io {

// The owner must be a CQuarlDeviceStub (or null): its settings "PublisherName" and
// "TitleName" name the two folder levels below the user's data base. A missing setting, or
// no owner, reads as an empty name.
class CFileSystemWin32 : public CFileSystem {
public:
  explicit CFileSystemWin32(IQuarlDevice* owner);
  ~CFileSystemWin32() override;

  // With checkArchives, true when a mounted archive finds the path. Otherwise (or when none
  // does) true when anything on disk matches: files and folders alike; '*' and '?' in the last
  // part of the path match any run of characters and any one character.
  bool existFile(const stringw& path, bool checkArchives) const override;

  // The stored folder when one was set. Otherwise computed on every call and created (0700)
  // when missing, so a folder deleted meanwhile comes back: <data base>/<publisher>/<title>.
  // Empty when the user has no data base.
  stringw getUserDataFolder() override;
  // As getUserDataFolder, with "common" below it: Linux has no folder every user may write,
  // so the machine-wide profile is kept apart from the user's under the same private base.
  stringw getCommonDataFolder() override;
  // The stored folder when one was set; otherwise "cache", created in the working directory
  // (a failure shows when its files are written).
  stringw getCacheFolder() override;

private:
  void getFolderNames(stringw& publisher, stringw& title) const;
};

// The special folders of the user's environment, empty when there is none: the user's data
// base (XDG data folder), the machine-wide data base (the same per-user base on Linux, where no
// folder is writable by every user) and the user's documents folder (XDG documents folder).
stringw getUserAppDataFolder();
stringw getCommonAppDataFolder();
stringw getUserDocumentsFolder();

}  // namespace quarl::io
