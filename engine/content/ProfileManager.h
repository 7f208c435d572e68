// The profile store: the common profile and the players in the user's "profile.dat", the
// machine-wide profile in the common data folder's, loaded once at start-up with their defaults
// and saved only when asked. A save never puts a partial file in place of a good one, and a
// file that does not read whole is set aside before anything can be saved over it.
#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {
class CPropertyCollection;
namespace io {
class IFileSystem;
class IReadFile;
class CVirtualFile;
}  // namespace io
}  // namespace quarl

namespace quarl::content {

class CProfile;

// How a save makes what it wrote survive a power loss: the file's data and then the folder's
// entries flushed to the disk itself (fsync). True when the system confirms.
struct SProfileDiskSync {
  std::function<bool(const stringw& path)> syncFile;
  std::function<bool(const stringw& path)> syncFolder;
};

class CProfileManager : public IReferenceCounted {
public:
  // The file system is not grabbed and must outlive the store; the settings are not read. A
  // scrambling key is only for reading files kept in the scrambled form (made elsewhere): the
  // store always writes plain files, so the program passes none.
  CProfileManager(io::IFileSystem* fileSystem, CPropertyCollection* settings, const stringc& scramblingKey = stringc());
  ~CProfileManager() override;

  CProfileManager(const CProfileManager&) = delete;
  CProfileManager& operator=(const CProfileManager&) = delete;

  // Filled by the game before loadProfiles.
  CProfile* getCommonProfileDefaults() const { return commonDefaults; }
  CProfile* getUserProfileDefaults() const { return userDefaults; }

  // The user file, then the machine-wide file, then the common defaults; always true.
  bool loadProfiles();

  u32 getProfileCount() const { return userProfiles.size(); }
  // Null when the index is not below the count.
  CProfile* getUserProfile(u32 index) const;
  // The one of that name (exact, case-sensitive, as a file holds it); null when none.
  CProfile* findUserProfile(const stringw& name) const;
  bool hasUserProfile(const stringw& name) const { return findUserProfile(name) != nullptr; }
  // The active player; null when none.
  CProfile* getCurrentProfile() const { return activeProfile; }
  CProfile* getCommonProfile() const { return commonProfile; }

  // Names are kept as a profile file holds them (units XML cannot hold become U+FFFD, a NUL
  // ends the name), so the name in memory is the name that loads again. False when that name
  // is taken; otherwise appends a profile with the user defaults, not made active. Any other
  // name is accepted, the empty one included.
  bool addUserProfile(const stringw& name);
  bool setActiveUserProfile(u32 index);
  bool setActiveUserProfileByName(const stringw& name);
  // Both leave no player active, whichever was.
  void removeUserProfile(u32 index);
  void removeUserProfileByName(const stringw& name);

  // True only when the new file is complete on the disk in place of the old one; on false the
  // old file is as it was.
  bool saveUserProfiles();
  bool saveGlobalProfile();
  // The file the profile belongs to; false for a profile of neither file (the defaults).
  bool saveProfile(CProfile* profile);

  // The system's flush by default, and for a function left empty.
  void setDiskSync(const SProfileDiskSync& sync);

  // Whether the last keyed read found its trailer matching (true before any).
  bool getTrailerMatched() const { return trailerMatched; }

private:
  enum class EProfileFile { User, Global };
  struct SFileState {
    // A file that did not read whole and could not be set aside, or that is there but could
    // not be opened: no save may replace it.
    bool held = false;
  };

  bool loadFile(EProfileFile which);
  void readUserDocument(io::IReadFile* document, const stringw& path, bool& whole);
  void readGlobalDocument(io::IReadFile* document, bool& whole);
  bool saveFile(EProfileFile which);
  // Null when the file cannot be opened.
  io::IReadFile* openProfileFile(const stringw& path, bool plain);
  // Puts the staged document in place of the file in folder through a temporary file.
  bool writeProfileFile(io::CVirtualFile* document, const stringw& folder);
  // Renames a file that did not read whole out of the way, numbered when the name is taken.
  void setAside(const stringw& folder, SFileState& state);
  stringw folderOf(EProfileFile which) const;
  static void releaseProfile(CProfile*& profile);
  CProfile* findByWritableName(const stringw& name) const;

  stringc key;
  io::IFileSystem* fileSystem;
  CProfile* commonDefaults;
  CProfile* userDefaults;
  CProfile* globalProfile;
  CProfile* commonProfile;
  CProfile* activeProfile;
  array<CProfile*> userProfiles;
  // The players by name, so that loading many stays linear; views of the profiles' own names.
  std::unordered_map<std::u16string_view, CProfile*> profilesByName;
  bool trailerMatched;
  SFileState userFile;
  SFileState globalFile;
  SProfileDiskSync diskSync;
};

// Lets the device make the store (DeviceFactories' profile-manager slot).
void installProfileManagerFactory();

}  // namespace quarl::content
