// The profile store. Loading reads each file whole into memory and walks it with the XML
// reader; saving builds the document in memory, writes it to a temporary file beside the old
// one, flushes it to the disk and renames it over the old file, so that a crash, a full disk
// or a failed write leaves either the old file or the new one, never a part of either.
#include "engine/content/ProfileManager.h"

#include <sys/stat.h>

#include <cerrno>

#include "engine/content/Profile.h"
#include "engine/content/ProfileScramble_internal.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Logger.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Path.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLWriter.h"
#include "engine/platform/os/FileSync.h"

namespace quarl::content {

namespace {

constexpr s32 kDocumentChunkSize = 65536;
constexpr u32 kMaxSetAsideNumber = 9999;

const char16_t* const kFileName = u"profile.dat";

void logLine(const stringw& text, s32 level) { CLogger::getInstance()->log(text, level); }

stringw filePath(const stringw& folder, const char16_t* name) { return folder + u"/" + name; }

// Whether anything is at the path, whether or not it can be opened: only a path that surely
// names nothing counts as a missing file.
bool entryMayExist(const stringw& path) {
  struct stat info;
  if (lstat(io::toSystemPath(path).c_str(), &info) == 0) return true;
  return errno != ENOENT && errno != ENOTDIR;
}

std::u16string_view viewOf(const stringw& text) { return std::u16string_view(text.c_str(), text.size()); }

DeviceObject<CProfileManager> createProfileManager(io::IFileSystem* fileSystem, CPropertyCollection* settings) {
  return makeDeviceObject(new CProfileManager(fileSystem, settings));
}

}  // namespace

CProfileManager::CProfileManager(io::IFileSystem* fileSystem, CPropertyCollection* /*settings*/,
                                 const stringc& scramblingKey)
    : key(scramblingKey),
      fileSystem(fileSystem),
      commonDefaults(new CProfile(this)),
      userDefaults(new CProfile(this)),
      globalProfile(new CProfile(this)),
      commonProfile(new CProfile(this)),
      activeProfile(nullptr),
      trailerMatched(true),
      diskSync{&os::syncFileToDisk, &os::syncFolderToDisk} {}

void CProfileManager::setDiskSync(const SProfileDiskSync& sync) {
  diskSync.syncFile = sync.syncFile ? sync.syncFile : &os::syncFileToDisk;
  diskSync.syncFolder = sync.syncFolder ? sync.syncFolder : &os::syncFolderToDisk;
}

void CProfileManager::releaseProfile(CProfile*& profile) {
  if (!profile) return;
  // Whoever still holds it can no longer save through a store that is gone.
  profile->owner = nullptr;
  profile->drop();
  profile = nullptr;
}

CProfileManager::~CProfileManager() {
  activeProfile = nullptr;
  for (CProfile*& profile : userProfiles) releaseProfile(profile);
  userProfiles.clear();
  profilesByName.clear();
  releaseProfile(globalProfile);
  releaseProfile(commonProfile);
  releaseProfile(commonDefaults);
  releaseProfile(userDefaults);
}

// --- the players ---

CProfile* CProfileManager::getUserProfile(u32 index) const {
  return index < userProfiles.size() ? userProfiles[index] : nullptr;
}

CProfile* CProfileManager::findByWritableName(const stringw& name) const {
  const auto found = profilesByName.find(viewOf(name));
  return found == profilesByName.end() ? nullptr : found->second;
}

CProfile* CProfileManager::findUserProfile(const stringw& name) const {
  return io::isWritableText(name) ? findByWritableName(name) : findByWritableName(io::toWritableText(name));
}

bool CProfileManager::addUserProfile(const stringw& name) {
  // Two names that differ only in what a file cannot hold would load as one, losing a player.
  const stringw kept = io::toWritableText(name);
  if (findByWritableName(kept)) return false;
  CProfile* profile = new CProfile(this, kept);
  profile->addMissingDefaults(*userDefaults);
  userProfiles.push_back(profile);
  profilesByName.emplace(viewOf(profile->getName()), profile);
  return true;
}

bool CProfileManager::setActiveUserProfile(u32 index) {
  if (index >= userProfiles.size()) return false;
  activeProfile = userProfiles[index];
  return true;
}

bool CProfileManager::setActiveUserProfileByName(const stringw& name) {
  CProfile* profile = findUserProfile(name);
  if (!profile) return false;
  activeProfile = profile;
  return true;
}

void CProfileManager::removeUserProfile(u32 index) {
  if (index >= userProfiles.size()) return;
  profilesByName.erase(viewOf(userProfiles[index]->getName()));
  userProfiles[index]->drop();
  userProfiles.erase(index);
  activeProfile = nullptr;
}

void CProfileManager::removeUserProfileByName(const stringw& name) {
  const s32 index = userProfiles.linear_search(findUserProfile(name));
  if (index >= 0) removeUserProfile(static_cast<u32>(index));
}

// --- loading ---

bool CProfileManager::loadProfiles() {
  loadFile(EProfileFile::User);
  loadFile(EProfileFile::Global);
  commonProfile->addMissingDefaults(*commonDefaults);
  return true;
}

stringw CProfileManager::folderOf(EProfileFile which) const {
  if (!fileSystem) return stringw();
  return which == EProfileFile::User ? fileSystem->getUserDataFolder() : fileSystem->getCommonDataFolder();
}

io::IReadFile* CProfileManager::openProfileFile(const stringw& path, bool plain) {
  io::IReadFile* source = fileSystem->createAndOpenFile(path);
  if (!source) return nullptr;
  io::CVirtualFile* document = new io::CVirtualFile(stringw(kFileName), kDocumentChunkSize);
  readScrambled(source, document, key, plain, &trailerMatched);
  source->drop();
  document->seek(0);
  return document;
}

// Both files: a keyed read whose trailer does not match is read again as plain bytes. The
// store only ever writes plain files, so a keyed store must read its own machine-wide file too.
bool CProfileManager::loadFile(EProfileFile which) {
  const bool user = which == EProfileFile::User;
  const stringw folder = folderOf(which);
  const stringw path = filePath(folder, kFileName);
  const stringw subject = user ? stringw(u"Loading user profile from ") : stringw(u"Loading common profile from ");
  // Without a data folder the path would name the root of the disk.
  io::IReadFile* document = folder.empty() ? nullptr : openProfileFile(path, false);
  if (document && !key.empty() && !trailerMatched) {
    document->drop();
    document = openProfileFile(path, true);
  }
  if (!document) {
    logLine(subject + path + u": fail", ELL_INFORMATION);
    // Something is there that cannot be read (no permission, a folder in its place): a save
    // would put an empty store in place of what it may hold.
    if (!folder.empty() && entryMayExist(path)) {
      (user ? userFile : globalFile).held = true;
      logLine(stringw(u"Profile file could not be opened; it will not be saved over: ") + path, ELL_ERROR);
    }
    return false;
  }
  bool whole = false;
  if (user)
    readUserDocument(document, path, whole);
  else
    readGlobalDocument(document, whole);
  document->drop();
  if (!whole) {
    logLine(subject + path + u": fail", ELL_WARNING);
    setAside(folder, user ? userFile : globalFile);
    return false;
  }
  logLine(subject + path + u": ok", ELL_INFORMATION);
  return true;
}

// whole: the root's end was met, so nothing was cut off or lost to a malformed part.
void CProfileManager::readUserDocument(io::IReadFile* document, const stringw& path, bool& whole) {
  io::IXMLReader* reader = fileSystem->createXMLReader(document);
  if (!reader) return;
  // The players this document made so far.
  array<CProfile*> made;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    const stringw& node = reader->getNodeName();
    if (type == io::EXN_ELEMENT_END && node == u"Profiles") {
      whole = true;
      break;
    }
    if (type != io::EXN_ELEMENT) continue;
    if (node == u"CommonProfile") {
      commonProfile->readParameters(reader);
    } else if (node == u"Profile") {
      // Copied: reading the values moves the reader on.
      stringw name = reader->getAttributeValue(stringw(u"Name"));
      const bool active = reader->getAttributeValue(stringw(u"Active")) == u"true";
      // A name this document already gave (a hand-edited file) is a second player, who must
      // not be lost with the next save: kept under a free name. A name taken before this
      // document (a second load) skips the profile and its values, as does an empty one.
      CProfile* holder = name.empty() ? nullptr : findUserProfile(name);
      if (holder && made.linear_search(holder) >= 0) {
        // The name as the store holds it: the file's may hold what no name keeps (a NUL).
        const stringw given = holder->getName();
        for (u32 n = 2; hasUserProfile(name); ++n) name = given + u" (" + stringw(n) + u")";
        logLine(stringw(u"Profile file ") + path + u": a second player named \"" + given + u"\" is kept as \"" + name +
                    u"\"",
                ELL_WARNING);
      }
      if (name.empty() || !addUserProfile(name)) continue;
      made.push_back(userProfiles[userProfiles.size() - 1]);
      CProfile* profile = made[made.size() - 1];
      profile->readParameters(reader);
      profile->addMissingDefaults(*userDefaults);
      if (active) activeProfile = profile;
    }
  }
  reader->drop();
}

void CProfileManager::readGlobalDocument(io::IReadFile* document, bool& whole) {
  io::IXMLReader* reader = fileSystem->createXMLReader(document);
  if (!reader) return;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == u"Profiles") {
      whole = true;
      break;
    }
    if (type == io::EXN_ELEMENT && reader->getNodeName() == u"GlobalProfile") globalProfile->readParameters(reader);
  }
  reader->drop();
}

void CProfileManager::setAside(const stringw& folder, SFileState& state) {
  const stringw path = filePath(folder, kFileName);
  const stringw base = path + u".corrupt";
  stringw target = base;
  u32 number = 0;
  while (fileSystem->existFile(target, false)) {
    if (++number > kMaxSetAsideNumber) break;
    target = base + u"." + stringw(number);
  }
  if (number <= kMaxSetAsideNumber && fileSystem->renameFile(path, target)) {
    diskSync.syncFolder(folder);
    logLine(stringw(u"Profile file did not read whole, set aside as ") + target, ELL_WARNING);
    return;
  }
  // Saving over it would make what was read of it permanent.
  state.held = true;
  logLine(stringw(u"Profile file did not read whole and could not be set aside; it will not be saved over: ") + path,
          ELL_ERROR);
}

// --- saving ---

bool CProfileManager::saveUserProfiles() { return saveFile(EProfileFile::User); }

bool CProfileManager::saveGlobalProfile() { return saveFile(EProfileFile::Global); }

bool CProfileManager::saveProfile(CProfile* profile) {
  if (!profile) return false;
  if (profile == commonProfile || userProfiles.linear_search(profile) >= 0) return saveUserProfiles();
  if (profile == globalProfile) return saveGlobalProfile();
  return false;
}

bool CProfileManager::saveFile(EProfileFile which) {
  const bool user = which == EProfileFile::User;
  const stringw folder = folderOf(which);
  const stringw path = filePath(folder, kFileName);
  const stringw subject = user ? stringw(u"Saving user profile to ") : stringw(u"Saving common profile to ");

  bool saved = false;
  io::CVirtualFile* document = new io::CVirtualFile(stringw(kFileName), kDocumentChunkSize);
  io::IXMLWriter* writer = fileSystem ? fileSystem->createXMLWriter(document) : nullptr;
  if (writer) {
    writer->writeXMLHeader();
    writer->writeElement(u"Profiles", false);
    writer->writeLineBreak();
    if (user) {
      writer->writeElement(u"CommonProfile", false);
      writer->writeLineBreak();
      commonProfile->writeParameters(writer);
      writer->writeClosingTag(u"CommonProfile");
      writer->writeLineBreak();
      for (CProfile* profile : userProfiles) {
        writer->writeElement(u"Profile", false, u"Name", profile->getName().c_str(),
                             profile == activeProfile ? u"Active" : nullptr, u"true");
        writer->writeLineBreak();
        profile->writeParameters(writer);
        writer->writeClosingTag(u"Profile");
        writer->writeLineBreak();
      }
    } else {
      writer->writeElement(u"GlobalProfile", false);
      writer->writeLineBreak();
      globalProfile->writeParameters(writer);
      writer->writeClosingTag(u"GlobalProfile");
      writer->writeLineBreak();
    }
    writer->writeClosingTag(u"Profiles");
    writer->writeLineBreak();
    const bool written = !writer->hasFailed();
    writer->drop();
    const SFileState& state = user ? userFile : globalFile;
    if (written && !state.held) saved = writeProfileFile(document, folder);
  }
  document->drop();
  logLine(subject + path + u": " + (saved ? u"ok" : u"fail"), saved ? ELL_INFORMATION : ELL_ERROR);
  return saved;
}

bool CProfileManager::writeProfileFile(io::CVirtualFile* document, const stringw& folder) {
  if (folder.empty()) return false;
  const stringw path = filePath(folder, kFileName);
  // One fixed name: a file left by a crash is replaced by the next save instead of piling up.
  const stringw temporary = path + u".tmp";

  io::IWriteFile* out = fileSystem->createAndWriteFile(temporary, false);
  if (!out) {
    logLine(stringw(u"Could not create ") + temporary, ELL_ERROR);
    return false;
  }
  document->seek(0);
  const bool written = copyPlain(document, out);
  out->drop();
  const char16_t* failure = nullptr;
  if (!written)
    failure = u"Could not write ";
  else if (!diskSync.syncFile(temporary))
    failure = u"Could not flush to the disk ";
  else if (!fileSystem->renameFile(temporary, path))
    failure = u"Could not rename into place ";
  if (failure) {
    // Frees the space a full disk needs back; the old file was never touched.
    fileSystem->removeFile(temporary);
    logLine(stringw(failure) + temporary, ELL_ERROR);
    return false;
  }
  // The new file is in place for every reader; only its survival of a power loss is in doubt.
  if (!diskSync.syncFolder(folder)) logLine(stringw(u"Could not flush the folder to the disk ") + folder, ELL_WARNING);
  return true;
}

void installProfileManagerFactory() { DeviceFactories::installProfileManager(&createProfileManager); }

}  // namespace quarl::content
