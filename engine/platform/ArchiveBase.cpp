/*
 * Shared behaviour of the archive kinds that read a single archive file. The reader grabs that
 * file, takes its name with forward slashes, and answers name lookups by binary search over
 * entries that the derived kind has ordered with sortEntries. The loader either rewinds a given
 * file or opens one by path through the file system, then hands it to the kind's readArchive.
 */
#include "engine/platform/ArchiveBase.h"

#include <algorithm>

#include "engine/core/Logger.h"
#include "engine/platform/FileSystem.h"

namespace quarl::io {

void logArchiveError(const char* text, const stringw& name) {
  CLogger::getInstance()->log(stringw(text) + name, ELL_ERROR);
}

CFileArchiveReader::CFileArchiveReader(IReadFile* archiveFile, const stringw& typeName)
    : file(archiveFile), typeName(typeName) {
  if (!file) return;
  file->grab();
  archiveName = file->getFileName();
  // Each backslash is replaced in place, so "data\pack.zip" becomes "data/pack.zip" with its
  // length unchanged.
  for (u32 i = 0; i < archiveName.size(); ++i)
    if (archiveName[i] == u'\\') archiveName[i] = u'/';
}

CFileArchiveReader::~CFileArchiveReader() { dropAndNull(file); }

IReadFile* CFileArchiveReader::createAndOpenFile(const stringw& fileName) {
  const s32 index = findFile(fileName);
  return index < 0 ? nullptr : createAndOpenFile(static_cast<u32>(index));
}

s32 CFileArchiveReader::findFile(const stringw& fileName) const {
  const SVirtualFileEntry* first = entries.begin();
  const SVirtualFileEntry* last = entries.end();
  // lower_bound relies on entries being ordered by the same < on names that sortEntries uses. It
  // gives the first entry not less than the name, so an exact match must still be checked.
  const SVirtualFileEntry* found = std::lower_bound(
      first, last, fileName, [](const SVirtualFileEntry& e, const stringw& name) { return e.name < name; });
  if (found == last || !(found->name == fileName)) return -1;
  return static_cast<s32>(found - first);
}

const SVirtualFileEntry* CFileArchiveReader::getFileInfo(u32 index) const {
  return index < entries.size() ? &entries[index] : nullptr;
}

void CFileArchiveReader::sortEntries() {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SVirtualFileEntry& a, const SVirtualFileEntry& b) { return a.name < b.name; });
}

IVirtualFilesReader* CFileArchiveLoader::createArchive(IReadFile* file, const char* password) {
  if (!file) return nullptr;
  file->seek(0);
  return readArchive(file, password);
}

IVirtualFilesReader* CFileArchiveLoader::createArchive(const stringw& path, const char* password) {
  if (!fileSystem) return nullptr;
  IReadFile* file = fileSystem->createAndOpenFile(path);
  if (!file) return nullptr;
  IVirtualFilesReader* archive = createArchive(file, password);
  // Drops only the reference taken by the open. The archive grabs the file when it keeps it, and
  // on failure this frees the file.
  file->drop();
  return archive;
}

}  // namespace quarl::io
