// Packed archives. The directory is read once; a directory that does not fit the file (a
// damaged archive, or the wrong password) is refused whole, while an entry with an unsafe
// name is skipped alone. Entry data is checked to lie inside the file before it is allocated.
#include "engine/platform/PackedArchive.h"

#include <algorithm>
#include <new>
#include <vector>

#include "engine/core/Array.h"
#include "engine/platform/ArchiveBase.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/Path.h"
#include "engine/platform/ZipArchive.h"

namespace quarl::io {

namespace {

constexpr u8 kMagic[4] = {'Q', 'C', 'A', 0};
constexpr u32 kHeaderSize = 16;
// Name length, data offset and data size: the least a directory record can take.
constexpr u32 kSmallestRecord = 10;

bool hasMagic(const u8* header) { return std::equal(kMagic, kMagic + 4, header); }

class CVirtualFilesReaderQca : public CFileArchiveReader {
public:
  CVirtualFilesReaderQca(IReadFile* archiveFile, const char* password)
      : CFileArchiveReader(archiveFile, u"qca"), password(password) {
    if (!file) return;
    readDirectory();
    sortEntries();
  }

  using CFileArchiveReader::createAndOpenFile;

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
      logArchiveError("Packed archive entry could not be read: ", entry.name);
      return nullptr;
    }
    u32 key = keyPositionAt(entry.dataOffset);
    unscramble(buffer, size, key);
    return createMemoryReadFile(buffer, static_cast<s32>(size), entry.name, true);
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
      logArchiveError("File is not a packed archive: ", archiveName);
      return;
    }
    const u64 fileSize = static_cast<u64>(file->getSize());
    const u32 directoryOffset = readLittleU32(header + 4);
    const u32 count = readLittleU32(header + 8);
    // Checked up front so that a huge count costs nothing: every record takes 10 bytes or more.
    if (directoryOffset < kHeaderSize || directoryOffset > fileSize ||
        static_cast<u64>(count) * kSmallestRecord > fileSize - directoryOffset ||
        !file->seek(static_cast<s32>(directoryOffset))) {
      logArchiveError("Packed archive directory is damaged or the password is wrong: ", archiveName);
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
      const u32 nameLength = readLittleU16(lengthBytes);
      if (ok) {
        record.resize(nameLength + 8);
        ok = file->read(record.data(), static_cast<s32>(record.size())) == static_cast<s32>(record.size());
      }
      if (!ok) {
        logArchiveError("Packed archive directory is damaged or the password is wrong: ", archiveName);
        return;
      }
      unscramble(record.data(), static_cast<u32>(record.size()), key);

      SVirtualFileEntry entry;
      // Bytes become the units of the same value: no sign extension here.
      units.assign(record.begin(), record.begin() + nameLength);
      entry.name.assign(units.data(), nameLength);
      entry.dataOffset = readLittleU32(record.data() + nameLength);
      entry.storedSize = readLittleU32(record.data() + nameLength + 4);
      entry.uncompressedSize = entry.storedSize;
      const u64 dataEnd = static_cast<u64>(entry.dataOffset) + entry.storedSize;
      if (entry.storedSize > 0 && (entry.dataOffset < kHeaderSize || dataEnd > fileSize)) {
        logArchiveError("Packed archive directory is damaged or the password is wrong: ", archiveName);
        return;
      }
      if (isSafeArchiveEntryName(entry.name))
        found.push_back(entry);
      else
        unsafeNames.push_back(entry.name);
    }
    entries = found;
    for (const stringw& name : unsafeNames) logArchiveError("Packed archive entry has an unsafe name and is skipped: ", name);
  }

  stringc password;
};

class CVirtualFilesLoaderQca : public CFileArchiveLoader {
public:
  explicit CVirtualFilesLoaderQca(IFileSystem* fileSystem) : CFileArchiveLoader(fileSystem) {}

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

protected:
  IVirtualFilesReader* readArchive(IReadFile* file, const char* password) override {
    return new CVirtualFilesReaderQca(file, password);
  }
};

}  // namespace

IVirtualFilesLoader* createPackedArchiveLoader(IFileSystem* fs) { return new CVirtualFilesLoaderQca(fs); }

}  // namespace quarl::io
