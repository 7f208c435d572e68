// Zip archives. Only the local headers are walked; the central directory is consulted just
// for entries whose sizes follow their data (flag bit 3). Archives come from outside, so every
// size and offset is checked against the file before it is used or allocated.
#include "engine/platform/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "engine/platform/ArchiveBase.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/Path.h"
#include "engine/platform/SubRangeReadFile.h"

namespace quarl::io {

namespace {

constexpr u32 kLocalHeaderSignature = 0x04034B50;
constexpr u32 kCentralHeaderSignature = 0x02014B50;
constexpr u32 kEndOfCentralSignature = 0x06054B50;
constexpr u32 kDataDescriptorSignature = 0x08074B50;
constexpr u32 kLocalHeaderSize = 30;
constexpr u32 kCentralHeaderSize = 46;
constexpr u32 kEndOfCentralSize = 22;
constexpr u16 kFlagEncrypted = 0x0001;
constexpr u16 kFlagDataDescriptor = 0x0008;
constexpr u16 kMethodStored = 0;
constexpr u16 kMethodDeflate = 8;
constexpr s64 kMaxFileSize = 0x7FFFFFFF;
// First output buffer for inflating; it grows by doubling, up to the declared size, only as
// far as the data really inflates, so a lying header cannot make us allocate gigabytes.
constexpr u32 kFirstInflateBuffer = 64 * 1024;

bool hasZipExtension(const stringw& path) {
  const stringw extension = getFileExtension(path);
  return extension.equalsIgnoreCase(stringw(u"zip")) || extension.equalsIgnoreCase(stringw(u"pk3"));
}

// Sizes of an entry as its central directory record gives them.
struct CentralSizes {
  u32 localHeaderOffset;
  u32 crc32;
  u32 compressedSize;
  u32 uncompressedSize;
};

class CVirtualFilesReaderZip : public CFileArchiveReader {
public:
  explicit CVirtualFilesReaderZip(IReadFile* archiveFile) : CFileArchiveReader(archiveFile, u"zip") {
    if (!file) return;
    scanLocalHeaders();
    sortEntries();
  }

  using CFileArchiveReader::createAndOpenFile;

  IReadFile* createAndOpenFile(u32 index) override {
    if (index >= entries.size()) return nullptr;
    const SVirtualFileEntry& entry = entries[index];
    // Without the key the bytes are noise; serving them would only hide the problem.
    if (entry.flags & kFlagEncrypted) {
      logArchiveError("File is encrypted, which is not supported: ", entry.name);
      return nullptr;
    }
    switch (entry.method) {
      case kMethodStored:
        return createSubRangeReadFile(entry.name, file, static_cast<s32>(entry.dataOffset),
                                      static_cast<s32>(entry.storedSize));
      case kMethodDeflate:
        return inflateEntry(entry);
      default:
        logArchiveError("File has unsupported compression method: ", entry.name);
        return nullptr;
    }
  }

private:
  // Walks local headers from the current position until something else (normally the
  // central directory) comes. An entry whose data would pass the end of the file ends the
  // walk, since nothing after it can be located; an entry with an unsafe name is skipped.
  void scanLocalHeaders() {
    const s64 fileSize = file->getSize();
    std::vector<char> nameBytes;
    for (;;) {
      const s64 headerStart = file->getPos();
      u8 header[kLocalHeaderSize] = {};
      if (headerStart < 0 || file->read(header, kLocalHeaderSize) != static_cast<s32>(kLocalHeaderSize) ||
          readLittleU32(header) != kLocalHeaderSignature)
        return;

      SVirtualFileEntry entry;
      entry.flags = readLittleU16(header + 6);
      entry.method = readLittleU16(header + 8);
      entry.crc32 = readLittleU32(header + 14);
      entry.storedSize = readLittleU32(header + 18);
      entry.uncompressedSize = readLittleU32(header + 22);
      const u16 nameLength = readLittleU16(header + 26);
      const u16 extraLength = readLittleU16(header + 28);

      nameBytes.resize(nameLength);
      if (nameLength && file->read(nameBytes.data(), nameLength) != nameLength) {
        logArchiveError("Zip archive ends inside a local header: ", archiveName);
        return;
      }
      entry.name.assign(nameBytes.data(), nameLength);

      s64 dataOffset = headerStart + kLocalHeaderSize + nameLength + extraLength;
      bool descriptorFollowsData = false;
      if (entry.flags & kFlagDataDescriptor) {
        const CentralSizes* sizes = findCentralSizes(static_cast<u32>(headerStart));
        if (sizes) {
          entry.crc32 = sizes->crc32;
          entry.storedSize = sizes->compressedSize;
          entry.uncompressedSize = sizes->uncompressedSize;
          descriptorFollowsData = true;
        } else {
          // No central record: the sizes are taken to follow the extra field.
          u8 sizes12[12] = {};
          if (dataOffset > fileSize || !file->seek(static_cast<s32>(dataOffset)) || file->read(sizes12, 12) != 12) {
            logArchiveError("Zip archive ends inside a local header: ", archiveName);
            return;
          }
          entry.crc32 = readLittleU32(sizes12);
          entry.storedSize = readLittleU32(sizes12 + 4);
          entry.uncompressedSize = readLittleU32(sizes12 + 8);
          dataOffset += 12;
        }
      }

      s64 next = dataOffset + entry.storedSize;
      if (next > fileSize) {
        logArchiveError("Zip entry lies past the end of the archive: ", entry.name);
        return;
      }
      entry.dataOffset = static_cast<u32>(dataOffset);
      if (descriptorFollowsData) next = skipDataDescriptor(next);
      const bool canGoOn = next <= fileSize;

      if (isSafeArchiveEntryName(entry.name)) {
        const s32 slash = entry.name.findLast(u'/');
        if (slash > 0) entry.folder = entry.name.subString(0, static_cast<u32>(slash) + 1);
        entries.push_back(entry);
      } else {
        logArchiveError("Zip entry has an unsafe name and is skipped: ", entry.name);
      }
      if (!canGoOn || !file->seek(static_cast<s32>(next))) return;
    }
  }

  // The descriptor after the data: an optional signature, then CRC-32 and the two sizes.
  s64 skipDataDescriptor(s64 position) {
    u8 signature[4] = {};
    if (file->seek(static_cast<s32>(position)) && file->read(signature, 4) == 4 &&
        readLittleU32(signature) == kDataDescriptorSignature)
      return position + 16;
    return position + 12;
  }

  const CentralSizes* findCentralSizes(u32 localHeaderOffset) {
    if (!centralDirectoryRead) {
      centralDirectoryRead = true;
      readCentralDirectory();
    }
    const auto found = std::lower_bound(
        centralSizes.begin(), centralSizes.end(), localHeaderOffset,
        [](const CentralSizes& sizes, u32 offset) { return sizes.localHeaderOffset < offset; });
    if (found == centralSizes.end() || found->localHeaderOffset != localHeaderOffset) return nullptr;
    return &*found;
  }

  // Keeps the sizes of the entries whose local headers leave them out. The end record is
  // searched for in the last 64 KiB plus its own size, the longest a comment can make it.
  // The file position is put back afterwards.
  void readCentralDirectory() {
    const s32 resume = file->getPos();
    const s64 fileSize = file->getSize();
    const s64 tailSize = std::min<s64>(fileSize, kEndOfCentralSize + 0xFFFF);
    if (tailSize >= kEndOfCentralSize && file->seek(static_cast<s32>(fileSize - tailSize))) {
      std::vector<u8> tail(static_cast<std::size_t>(tailSize));
      if (file->read(tail.data(), static_cast<s32>(tailSize)) == tailSize) {
        for (s64 i = tailSize - kEndOfCentralSize; i >= 0; --i) {
          const u8* end = tail.data() + i;
          if (readLittleU32(end) != kEndOfCentralSignature) continue;
          const s64 endPosition = fileSize - tailSize + i;
          const s64 size = readLittleU32(end + 12);
          const s64 offset = readLittleU32(end + 16);
          if (offset + size <= endPosition) readCentralRecords(offset, offset + size);
          break;
        }
      }
    }
    // Sorted by local header offset for the lookups; equal offsets keep their first record.
    std::stable_sort(centralSizes.begin(), centralSizes.end(), [](const CentralSizes& a, const CentralSizes& b) {
      return a.localHeaderOffset < b.localHeaderOffset;
    });
    file->seek(resume);
  }

  void readCentralRecords(s64 position, s64 end) {
    while (position + kCentralHeaderSize <= end) {
      u8 record[kCentralHeaderSize] = {};
      if (!file->seek(static_cast<s32>(position)) ||
          file->read(record, kCentralHeaderSize) != static_cast<s32>(kCentralHeaderSize) ||
          readLittleU32(record) != kCentralHeaderSignature)
        return;
      if (readLittleU16(record + 8) & kFlagDataDescriptor)
        centralSizes.push_back({readLittleU32(record + 42), readLittleU32(record + 16), readLittleU32(record + 20), readLittleU32(record + 24)});
      position += kCentralHeaderSize + readLittleU16(record + 28) + readLittleU16(record + 30) + readLittleU16(record + 32);
    }
  }

  // Inflates into a buffer that grows as the data really inflates, never past the declared
  // size; the entry opens only when the stream ends exactly at that size.
  IReadFile* inflateEntry(const SVirtualFileEntry& entry) {
    const u32 expected = entry.uncompressedSize;
    if (expected > kMaxFileSize) {
      logArchiveError("File is larger than 2 GiB, not opened: ", entry.name);
      return nullptr;
    }

    u8* input = new (std::nothrow) u8[entry.storedSize ? entry.storedSize : 1];
    if (!input) return nullptr;
    if (!file->seek(static_cast<s32>(entry.dataOffset)) ||
        file->read(input, static_cast<s32>(entry.storedSize)) != static_cast<s32>(entry.storedSize)) {
      delete[] input;
      logArchiveError("Zip entry could not be read: ", entry.name);
      return nullptr;
    }

    u32 capacity = std::min(expected, kFirstInflateBuffer);
    // Room for at least one byte so that zlib always has somewhere to write.
    u8* output = new (std::nothrow) u8[capacity ? capacity : 1];
    if (!output) {
      delete[] input;
      return nullptr;
    }

    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    stream.next_in = input;
    stream.avail_in = entry.storedSize;
    // Raw deflate: zip entries carry no zlib header.
    bool ok = inflateInit2(&stream, -15) == Z_OK;
    if (ok) {
      for (;;) {
        stream.next_out = output + stream.total_out;
        stream.avail_out = capacity - static_cast<u32>(stream.total_out);
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) break;
        if ((result == Z_OK || result == Z_BUF_ERROR) && stream.avail_out == 0 && capacity < expected) {
          const u32 grown = capacity > expected / 2 ? expected : capacity * 2;
          u8* bigger = new (std::nothrow) u8[grown];
          if (!bigger) {
            ok = false;
            break;
          }
          std::memcpy(bigger, output, capacity);
          delete[] output;
          output = bigger;
          capacity = grown;
          continue;
        }
        // Damaged data, a stream cut short, or more data than the header declares.
        ok = false;
        break;
      }
      ok = ok && stream.total_out == expected;
      inflateEnd(&stream);
    }
    delete[] input;

    if (!ok) {
      delete[] output;
      logArchiveError("Zip entry could not be inflated: ", entry.name);
      return nullptr;
    }
    return createMemoryReadFile(output, static_cast<s32>(expected), entry.name, true);
  }

  bool centralDirectoryRead = false;
  std::vector<CentralSizes> centralSizes;
};

class CVirtualFilesLoaderZip : public CFileArchiveLoader {
public:
  explicit CVirtualFilesLoaderZip(IFileSystem* fileSystem) : CFileArchiveLoader(fileSystem) {}

  bool isALoadableFileFormat(IReadFile* file) const override {
    u8 signature[4] = {};
    return file && file->read(signature, 4) == 4 && readLittleU32(signature) == kLocalHeaderSignature;
  }

  bool isALoadableFileName(const stringw& path) const override { return hasZipExtension(path); }

protected:
  // Zip encryption is not supported: the password is ignored.
  IVirtualFilesReader* readArchive(IReadFile* file, const char*) override { return new CVirtualFilesReaderZip(file); }
};

}  // namespace

bool isSafeArchiveEntryName(const stringw& name) {
  const u32 length = name.size();
  if (length >= 1 && (name[0] == u'/' || name[0] == u'\\')) return false;
  if (length >= 2 && name[1] == u':') return false;
  u32 componentStart = 0;
  for (u32 i = 0; i <= length; ++i) {
    const wchar c = name[i];
    if (i < length && c == 0) return false;
    if (i < length && c != u'/' && c != u'\\') continue;
    if (i - componentStart == 2 && name[componentStart] == u'.' && name[componentStart + 1] == u'.') return false;
    componentStart = i + 1;
  }
  return true;
}

IVirtualFilesLoader* createZipArchiveLoader(IFileSystem* fs) { return new CVirtualFilesLoaderZip(fs); }

}  // namespace quarl::io
