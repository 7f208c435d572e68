// Packed archives. The directory is read once; a directory that does not fit the file (a
// damaged archive, or the wrong password) is refused whole, while an entry with an unsafe
// name is skipped alone. Entry data is checked to lie inside the file before it is allocated.
#include "engine/platform/PackedArchive.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/Array.h"
#include "engine/core/Logger.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/Path.h"
#include "engine/platform/ZipArchive.h"

namespace quarl::io {

namespace {

constexpr u8 kMagic[4] = {'Q', 'C', 'A', 0};
constexpr u32 kHeaderSize = 16;
// Name length, data offset and data size: the least a directory record can take.
constexpr u32 kSmallestRecord = 10;

u16 readU16(const u8* p) { return static_cast<u16>(p[0] | (p[1] << 8)); }

u32 readU32(const u8* p) {
  return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
         (static_cast<u32>(p[3]) << 24);
}

bool hasMagic(const u8* header) { return std::equal(kMagic, kMagic + 4, header); }

void logError(const char* text, const stringw& name) {
  CLogger::getInstance()->log(stringw(text) + name, ELL_ERROR);
}

class CVirtualFilesReaderQca : public IVirtualFilesReader {
public:
  CVirtualFilesReaderQca(IReadFile* archiveFile, const char* password)
      : password(password), file(archiveFile), typeName(u"qca") {
    if (!file) return;
    file->grab();
    archiveName = file->getFileName();
    for (u32 i = 0; i < archiveName.size(); ++i)
      if (archiveName[i] == u'\\') archiveName[i] = u'/';
    readDirectory();
    // Stable, so that among entries of one name the first in the directory is found.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const SVirtualFileEntry& a, const SVirtualFileEntry& b) { return a.name < b.name; });
  }

  ~CVirtualFilesReaderQca() override { dropAndNull(file); }

  CVirtualFilesReaderQca(const CVirtualFilesReaderQca&) = delete;
  CVirtualFilesReaderQca& operator=(const CVirtualFilesReaderQca&) = delete;

  const stringw& getArchiveName() const override { return archiveName; }
  const stringw& getArchiveType() const override { return typeName; }
  u32 getFileCount() const override { return entries.size(); }

  // Empty entries cannot be opened: a memory file needs a buffer.
  IReadFile* createAndOpenFile(u32 index) override {
    if (index >= entries.size() || entries[index].storedSize == 0) return nullptr;
    const SVirtualFileEntry& entry = entries[index];
    const u32 size = entry.storedSize;
    u8* buffer = new (std::nothrow) u8[size];
    if (!buffer) return nullptr;
    if (!file->seek(static_cast<s32>(entry.dataOffset)) ||
        file->read(buffer, static_cast<s32>(size)) != static_cast<s32>(size)) {
      delete[] buffer;
      logError("Packed archive entry could not be read: ", entry.name);
      return nullptr;
    }
    u32 key = keyPositionAt(entry.dataOffset);
    unscramble(buffer, size, key);
    return createMemoryReadFile(buffer, static_cast<s32>(size), entry.name, true);
  }

  IReadFile* createAndOpenFile(const stringw& fileName) override {
    const s32 index = findFile(fileName);
    return index < 0 ? nullptr : createAndOpenFile(static_cast<u32>(index));
  }

  s32 findFile(const stringw& fileName) const override {
    const SVirtualFileEntry* first = entries.begin();
    const SVirtualFileEntry* last = entries.end();
    const SVirtualFileEntry* found = std::lower_bound(
        first, last, fileName, [](const SVirtualFileEntry& e, const stringw& name) { return e.name < name; });
    if (found == last || !(found->name == fileName)) return -1;
    return static_cast<s32>(found - first);
  }

  const SVirtualFileEntry* getFileInfo(u32 index) const override {
    return index < entries.size() ? &entries[index] : nullptr;
  }

private:
  // Password byte for file offset p: (p - 16) mod length, in 32-bit arithmetic.
  u32 keyPositionAt(u32 offset) const {
    return password.empty() ? 0 : (offset - kHeaderSize) % password.size();
  }

  // Repeating-key XOR from key position k, which is left just past the last byte used.
  void unscramble(u8* bytes, u32 count, u32& k) const {
    const u32 length = password.size();
    if (length == 0) return;
    const char* key = password.c_str();
    for (u32 i = 0; i < count; ++i) {
      bytes[i] ^= static_cast<u8>(key[k]);
      if (++k == length) k = 0;
    }
  }

  void readDirectory() {
    u8 header[kHeaderSize] = {};
    if (file->read(header, kHeaderSize) != static_cast<s32>(kHeaderSize) || !hasMagic(header)) {
      logError("File is not a packed archive: ", archiveName);
      return;
    }
    const u64 fileSize = static_cast<u64>(file->getSize());
    const u32 directoryOffset = readU32(header + 4);
    const u32 count = readU32(header + 8);
    // Checked up front so that a huge count costs nothing: every record takes 10 bytes or more.
    if (directoryOffset < kHeaderSize || directoryOffset > fileSize ||
        static_cast<u64>(count) * kSmallestRecord > fileSize - directoryOffset ||
        !file->seek(static_cast<s32>(directoryOffset))) {
      logError("Packed archive directory is damaged or the password is wrong: ", archiveName);
      return;
    }

    array<SVirtualFileEntry> found;
    array<stringw> unsafeNames;
    std::vector<u8> record;
    std::vector<wchar> units;
    u32 key = keyPositionAt(directoryOffset);
    for (u32 i = 0; i < count; ++i) {
      u8 lengthBytes[2] = {};
      bool ok = file->read(lengthBytes, 2) == 2;
      unscramble(lengthBytes, 2, key);
      const u32 nameLength = readU16(lengthBytes);
      if (ok) {
        record.resize(nameLength + 8);
        ok = file->read(record.data(), static_cast<s32>(record.size())) == static_cast<s32>(record.size());
      }
      if (!ok) {
        logError("Packed archive directory is damaged or the password is wrong: ", archiveName);
        return;
      }
      unscramble(record.data(), static_cast<u32>(record.size()), key);

      SVirtualFileEntry entry;
      // Bytes become the units of the same value: no sign extension here.
      units.assign(record.begin(), record.begin() + nameLength);
      entry.name.assign(units.data(), nameLength);
      entry.dataOffset = readU32(record.data() + nameLength);
      entry.storedSize = readU32(record.data() + nameLength + 4);
      entry.uncompressedSize = entry.storedSize;
      const u64 dataEnd = static_cast<u64>(entry.dataOffset) + entry.storedSize;
      if (entry.storedSize > 0 && (entry.dataOffset < kHeaderSize || dataEnd > fileSize)) {
        logError("Packed archive directory is damaged or the password is wrong: ", archiveName);
        return;
      }
      if (isSafeArchiveEntryName(entry.name))
        found.push_back(entry);
      else
        unsafeNames.push_back(entry.name);
    }
    entries = found;
    for (const stringw& name : unsafeNames) logError("Packed archive entry has an unsafe name and is skipped: ", name);
  }

  array<SVirtualFileEntry> entries;
  stringc password;
  IReadFile* file;
  stringw typeName;
  stringw archiveName;
};

class CVirtualFilesLoaderQca : public IVirtualFilesLoader {
public:
  explicit CVirtualFilesLoaderQca(IFileSystem* fileSystem) : fileSystem(fileSystem) {}

  bool isALoadableFileFormat(IReadFile* file) const override {
    if (!file) return false;
    u8 header[kHeaderSize] = {};
    file->seek(0);
    const s32 got = file->read(header, kHeaderSize);
    file->seek(0);
    return got >= 4 && hasMagic(header);
  }

  bool isALoadableFileName(const stringw& path) const override {
    return getFileExtension(path).equalsIgnoreCase(stringw(u"qca"));
  }

  IVirtualFilesReader* createArchive(IReadFile* file, const char* password) override {
    if (!file) return nullptr;
    file->seek(0);
    return new CVirtualFilesReaderQca(file, password);
  }

  IVirtualFilesReader* createArchive(const stringw& path, const char* password) override {
    if (!fileSystem) return nullptr;
    IReadFile* file = fileSystem->createAndOpenFile(path);
    if (!file) return nullptr;
    IVirtualFilesReader* archive = createArchive(file, password);
    file->drop();
    return archive;
  }

private:
  IFileSystem* fileSystem;
};

}  // namespace

IVirtualFilesLoader* createPackedArchiveLoader(IFileSystem* fs) { return new CVirtualFilesLoaderQca(fs); }

}  // namespace quarl::io
