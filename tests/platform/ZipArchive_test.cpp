// Zip archives: archives made by the zip tool at test time (stored, deflated, folders,
// streamed with data descriptors) and hand-built byte strings for damaged or hostile headers.
#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/ZipArchive.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::io {
namespace {

// The shared file-test helpers (TempDir, LogCapture, readAll, wide, ...).
using namespace test;

// Text that deflates well but is not a plain repetition, so offsets show in the content.
std::string compressible(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i % 1000) + "\n";
  s.resize(n);
  return s;
}

IVirtualFilesReader* openZipFile(const std::string& path) {
  // Returns null when the path cannot be opened, before any loader exists.
  IReadFile* file = createReadFile(wide(path));
  if (!file) return nullptr;
  // No file system is passed; this loader only runs createArchive on the file already open.
  IVirtualFilesLoader* loader = createZipArchiveLoader(nullptr);
  IVirtualFilesReader* archive = loader->createArchive(file, nullptr);
  // Loader and file references go as soon as the archive exists; the caller owns only the archive.
  loader->drop();
  file->drop();
  return archive;
}

IVirtualFilesReader* openZipBytes(const std::string& bytes) {
  // crafted.zip is the name that errors about the whole archive show.
  return test::openArchiveBytes(createZipArchiveLoader, bytes.data(), bytes.size(), u"crafted.zip", nullptr);
}

// --- hand-built archives ---

std::string le16(u32 v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
// Little-endian, low half first: le32(0x12345678) gives the bytes 78 56 34 12.
std::string le32(u32 v) { return le16(v & 0xFFFF) + le16(v >> 16); }

// One local entry; the 0xFFFFFFFF defaults mean "take it from name, extra or data", so a case sets
// only the field it damages.
struct Local {
  std::string name;
  std::string data;  // as stored
  u16 method = 0;
  u32 uncompressedSize = 0xFFFFFFFF;  // default: the data's size
  u32 compressedSize = 0xFFFFFFFF;    // default: the data's size
  u16 flags = 0;
  std::string extra;
  u32 nameLength = 0xFFFFFFFF;   // default: the name's size
  u32 extraLength = 0xFFFFFFFF;  // default: the extra field's size
};

std::string localEntry(const Local& e) {
  const u32 size = static_cast<u32>(e.data.size());
  // Fields in zip local header order: signature, version needed 20, flags, method, time and date
  // as zero, a fixed CRC-32, compressed and uncompressed size, then name and extra lengths, 30
  // bytes in all. No central directory is ever appended, so the reader has only these headers.
  std::string out = le32(0x04034B50) + le16(20) + le16(e.flags) + le16(e.method) + le16(0) + le16(0) +
                    le32(0x12345678) + le32(e.compressedSize == 0xFFFFFFFF ? size : e.compressedSize) +
                    le32(e.uncompressedSize == 0xFFFFFFFF ? size : e.uncompressedSize) +
                    le16(e.nameLength == 0xFFFFFFFF ? static_cast<u32>(e.name.size()) : e.nameLength) +
                    le16(e.extraLength == 0xFFFFFFFF ? static_cast<u32>(e.extra.size()) : e.extraLength);
  // Lengths are written as given, so a nameLength or extraLength above the bytes appended
  // describes a header that runs past the end.
  return out + e.name + e.extra + e.data;
}

// Stored means method 0, with both sizes taken from data.
Local stored(const std::string& name, const std::string& data) {
  Local e;
  e.name = name;
  e.data = data;
  return e;
}

std::string rawDeflate(const std::string& data) {
  z_stream z;
  std::memset(&z, 0, sizeof(z));
  // Level 9 and windowBits -15 give raw deflate with no zlib header or checksum, as zip entries
  // hold; memLevel 8 is zlib's default.
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound leaves room for the whole output, so one Z_FINISH call ends the stream.
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // total_out trims the buffer to the bytes produced.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

Local deflated(const std::string& name, const std::string& data) {
  Local e;
  e.name = name;
  e.data = rawDeflate(data);
  // Method 8 is deflate; the compressed size defaults to the packed length while uncompressedSize
  // keeps the original length.
  e.method = 8;
  e.uncompressedSize = static_cast<u32>(data.size());
  return e;
}

// --- archives made by the zip tool ---

class ZipToolArchive : public ::testing::Test {
protected:
  // Each test gets a fresh directory with b.txt at the top and a/c.png one folder down.
  TempDir dir;
  std::string bText = "plain text, stored as it is\n";
  std::string cBytes = compressible(200000);  // past the first inflate buffer, so it has to grow

  void SetUp() override {
    ASSERT_TRUE(test::writeFileBytes(dir.file("b.txt"), bText));
    ASSERT_EQ(test::runCommand("mkdir -p '" + dir.file("a") + "'"), 0);
    ASSERT_TRUE(test::writeFileBytes(dir.file("a/c.png"), cBytes));
  }

  // Runs zip inside the directory so stored names are relative, like b.txt and a/c.png; -q keeps
  // it quiet, and the exit status is returned.
  int zip(const std::string& arguments) { return test::runCommand("cd '" + dir.path() + "' && zip -q " + arguments); }
};

TEST_F(ZipToolArchive, ListsSortedAndOpensStoredAndDeflatedEntries) {
  // b.txt stored, then a/c.png deflated; -D leaves out folder entries.
  ASSERT_EQ(zip("-0 t.zip b.txt"), 0);
  ASSERT_EQ(zip("-D -9 t.zip a/c.png"), 0);
  Dropper<IVirtualFilesReader> archive(openZipFile(dir.file("t.zip")));
  ASSERT_NE(archive.get(), nullptr);

  EXPECT_EQ(narrow(archive->getArchiveType()), "zip");
  EXPECT_EQ(narrow(archive->getArchiveName()), dir.file("t.zip"));
  // Listed sorted by name although b.txt went into the archive first.
  EXPECT_EQ(listing(archive.get()), (std::vector<std::string>{"a/c.png", "b.txt"}));

  // Index 0 is a/c.png because indices follow the sorted order; folder is the path up to and
  // including the last slash.
  const SVirtualFileEntry* c = archive->getFileInfo(0);
  EXPECT_EQ(c->method, 8);
  EXPECT_EQ(narrow(c->folder), "a/");
  EXPECT_EQ(c->uncompressedSize, cBytes.size());
  EXPECT_LT(c->storedSize, cBytes.size());
  // The stored CRC-32 equals zlib's crc32 over the original bytes.
  EXPECT_EQ(c->crc32, crc32(0, reinterpret_cast<const Bytef*>(cBytes.data()), static_cast<uInt>(cBytes.size())));
  const SVirtualFileEntry* b = archive->getFileInfo(1);
  EXPECT_EQ(b->method, 0);
  EXPECT_EQ(narrow(b->folder), "");
  // Index 2 is one past the two entries.
  EXPECT_EQ(archive->getFileInfo(2), nullptr);

  Dropper<IReadFile> bFile(archive->createAndOpenFile(stringw(u"b.txt")));
  ASSERT_NE(bFile.get(), nullptr);
  // For a stored entry the stored size is also the opened file's size.
  EXPECT_EQ(bFile->getSize(), static_cast<s32>(b->storedSize));
  EXPECT_EQ(narrow(bFile->getFileName()), "b.txt");
  EXPECT_EQ(readAll(bFile.get()), bText);

  Dropper<IReadFile> cFile(archive->createAndOpenFile(stringw(u"a/c.png")));
  ASSERT_NE(cFile.get(), nullptr);
  EXPECT_EQ(cFile->getSize(), static_cast<s32>(cBytes.size()));
  EXPECT_EQ(narrow(cFile->getFileName()), "a/c.png");
  EXPECT_EQ(readAll(cFile.get()), cBytes);

  // Names match exactly: no case folding, no separator conversion.
  for (const char16_t* missing : {u"B.TXT", u"a\\c.png", u"/b.txt", u"c.png", u""}) {
    EXPECT_EQ(archive->findFile(stringw(missing)), -1);
    EXPECT_EQ(archive->createAndOpenFile(stringw(missing)), nullptr);
  }
  // Opening by an index past the end gives null as well.
  EXPECT_EQ(archive->createAndOpenFile(2u), nullptr);
}

TEST_F(ZipToolArchive, FolderEntriesAreListedWithTheirFiles) {
  ASSERT_EQ(test::runCommand("mkdir -p '" + dir.file("a/d/e") + "'"), 0);
  ASSERT_TRUE(test::writeFileBytes(dir.file("a/d/e/f.txt"), "deep"));
  ASSERT_TRUE(test::writeFileBytes(dir.file("Z.txt"), "upper case sorts first"));
  // -r also adds a/, a/d/ and a/d/e/ as entries of their own.
  ASSERT_EQ(zip("-r t.zip b.txt a Z.txt"), 0);
  Dropper<IVirtualFilesReader> archive(openZipFile(dir.file("t.zip")));
  ASSERT_NE(archive.get(), nullptr);

  // Unit order puts Z (0x5A) before a (0x61), and a folder before its contents since its name is
  // their prefix.
  EXPECT_EQ(listing(archive.get()),
            (std::vector<std::string>{"Z.txt", "a/", "a/c.png", "a/d/", "a/d/e/", "a/d/e/f.txt", "b.txt"}));
  const s32 f = archive->findFile(stringw(u"a/d/e/f.txt"));
  ASSERT_GE(f, 0);
  EXPECT_EQ(narrow(archive->getFileInfo(static_cast<u32>(f))->folder), "a/d/e/");
  Dropper<IReadFile> fFile(archive->createAndOpenFile(static_cast<u32>(f)));
  ASSERT_NE(fFile.get(), nullptr);
  EXPECT_EQ(readAll(fFile.get()), "deep");

  // A folder entry opens as an empty file.
  Dropper<IReadFile> folder(archive->createAndOpenFile(stringw(u"a/d/")));
  ASSERT_NE(folder.get(), nullptr);
  // A folder entry has no data, so its file is empty.
  EXPECT_EQ(folder->getSize(), 0);
}

TEST_F(ZipToolArchive, StreamedArchiveTakesItsSizesFromTheCentralDirectory) {
  // Written to a pipe, zip cannot go back to fill in the sizes: they follow each entry's data.
  ASSERT_EQ(zip("-r - b.txt a | cat > s.zip"), 0);
  // Byte 6 is the low byte of the first local header's flags, after the 4-byte signature and
  // 2-byte version; bit 3 (0x08) says sizes follow the data, and without it the test would not
  // cover streaming.
  ASSERT_NE(test::readFileBytes(dir.file("s.zip"))[6] & 0x08, 0) << "zip did not stream";
  Dropper<IVirtualFilesReader> archive(openZipFile(dir.file("s.zip")));
  ASSERT_NE(archive.get(), nullptr);
  EXPECT_EQ(listing(archive.get()), (std::vector<std::string>{"a/", "a/c.png", "b.txt"}));

  Dropper<IReadFile> cFile(archive->createAndOpenFile(stringw(u"a/c.png")));
  ASSERT_NE(cFile.get(), nullptr);
  EXPECT_EQ(readAll(cFile.get()), cBytes);
  Dropper<IReadFile> bFile(archive->createAndOpenFile(stringw(u"b.txt")));
  ASSERT_NE(bFile.get(), nullptr);
  EXPECT_EQ(readAll(bFile.get()), bText);
}

TEST_F(ZipToolArchive, MountsThroughTheFileSystemByNameAndByContent) {
  ASSERT_EQ(zip("-r t.zip b.txt a"), 0);
  // t.bin has the same bytes under a name the zip loader does not claim, so mounting it rests on
  // recognising the content.
  ASSERT_EQ(test::runCommand("cp '" + dir.file("t.zip") + "' '" + dir.file("t.bin") + "'"), 0);
  Dropper<IFileSystem> fs(createFileSystem(nullptr));
  Dropper<IVirtualFilesLoader> loader(createZipArchiveLoader(fs.get()));

  Dropper<IVirtualFilesReader> byPath(loader->createArchive(wide(dir.file("t.zip")), nullptr));
  ASSERT_NE(byPath.get(), nullptr);
  // a/, a/c.png and b.txt.
  EXPECT_EQ(byPath->getFileCount(), 3u);
  // A missing path gives null rather than an empty archive.
  EXPECT_EQ(loader->createArchive(wide(dir.file("missing.zip")), nullptr), nullptr);

  // By content: the file system gives the zip loader its turn and the entries open through it.
  IVirtualFilesReader* mounted = fs->addFileArchive(wide(dir.file("t.bin")));
  ASSERT_NE(mounted, nullptr);
  EXPECT_EQ(narrow(mounted->getArchiveType()), "zip");
  // Opened by name through the file system, which finds the entry in the mounted archive.
  Dropper<IReadFile> cFile(fs->createAndOpenFile(stringw(u"a/c.png")));
  ASSERT_NE(cFile.get(), nullptr);
  EXPECT_EQ(readAll(cFile.get()), cBytes);
}

// --- loader tests ---

TEST(ZipArchiveLoader, RecognisesZipNamesAndLocalHeaders) {
  Dropper<IVirtualFilesLoader> loader(createZipArchiveLoader(nullptr));
  // Only the final extension counts, in any case, and only zip and pk3; a dot in a folder name
  // does not count.
  for (const char16_t* name : {u"data.zip", u"data.ZIP", u"data.pk3", u"dir.x/data.Pk3"})
    EXPECT_TRUE(loader->isALoadableFileName(stringw(name))) << narrow(stringw(name));
  for (const char16_t* name : {u"data.zipx", u"data", u"data.qca", u"zip", u"zip.d/data"})
    EXPECT_FALSE(loader->isALoadableFileName(stringw(name))) << narrow(stringw(name));

  // One stored entry is enough for recognition by content.
  std::string header = localEntry(stored("a", "x"));
  IReadFile* file = createMemoryReadFile(header.data(), static_cast<s32>(header.size()), stringw(u"m"), false);
  EXPECT_TRUE(loader->isALoadableFileFormat(file));
  file->drop();
  // Two bytes before the same header make it unrecognised: the signature must come first.
  std::string stub = "MZ" + header;
  file = createMemoryReadFile(stub.data(), static_cast<s32>(stub.size()), stringw(u"m"), false);
  EXPECT_FALSE(loader->isALoadableFileFormat(file));
  file->drop();
  // A null file gives a null archive.
  EXPECT_EQ(loader->createArchive(static_cast<IReadFile*>(nullptr), nullptr), nullptr);
}

// --- hand-built archives ---

TEST(ZipArchiveBytes, SortsNamesByUnsignedUnitsAfterSignExtension) {
  // The byte 0xE9 widens to 0xFFE9, so it sorts after every ASCII name.
  Dropper<IVirtualFilesReader> archive(openZipBytes(localEntry(stored("\xE9", "1")) + localEntry(stored("b", "2")) +
                                                    localEntry(stored("B", "3")) + localEntry(stored("ba", "4"))));
  // Order B, b, ba, 0xFFE9: B (0x42) before b (0x62), and b before ba as its prefix.
  ASSERT_EQ(archive->getFileCount(), 4u);
  EXPECT_EQ(archive->getFileInfo(0)->name, stringw(u"B"));
  EXPECT_EQ(archive->getFileInfo(1)->name, stringw(u"b"));
  EXPECT_EQ(archive->getFileInfo(2)->name, stringw(u"ba"));
  EXPECT_EQ(archive->getFileInfo(3)->name, stringw(u"\uFFE9"));
  // Lookup uses the widened name, not the byte 0xE9.
  EXPECT_EQ(archive->findFile(stringw(u"\uFFE9")), 3);
}

TEST(ZipArchiveBytes, DuplicateNamesFindTheFirstInTheArchive) {
  Dropper<IVirtualFilesReader> archive(
      openZipBytes(localEntry(stored("same", "first")) + localEntry(stored("other", "-")) +
                   localEntry(stored("same", "second"))));
  // Both entries named same stay in the listing.
  ASSERT_EQ(archive->getFileCount(), 3u);
  Dropper<IReadFile> file(archive->createAndOpenFile(stringw(u"same")));
  ASSERT_NE(file.get(), nullptr);
  // Lookup gives the entry that came first in the archive, whose data is "first".
  EXPECT_EQ(readAll(file.get()), "first");
}

TEST(ZipArchiveBytes, SizesAfterTheExtraFieldWhenNoCentralDirectorySaysOtherwise) {
  // Flag bit 3 without a central record: CRC-32 and both sizes follow the extra field.
  const std::string packed = rawDeflate("described later");
  // Signature, version 20, flags 0x0008, method 8, one zero le32 for time and date, zero CRC-32
  // and zero sizes; name length 1 and extra length 2 cover "d" and "XX". The 12 bytes after the
  // extra field are the CRC-32, the packed size and 15, the length of "described later".
  std::string entry = le32(0x04034B50) + le16(20) + le16(0x0008) + le16(8) + le32(0) + le32(0) + le32(0) + le32(0) +
                      le16(1) + le16(2) + "d" + "XX" + le32(0xCAFEF00D) + le32(static_cast<u32>(packed.size())) +
                      le32(15) + packed;
  // e is found only if d's data is skipped using the size read after the extra field.
  Dropper<IVirtualFilesReader> archive(openZipBytes(entry + localEntry(stored("e", "after"))));
  ASSERT_EQ(archive->getFileCount(), 2u);
  // The CRC comes from the bytes after the extra field, not the zero in the header.
  EXPECT_EQ(archive->getFileInfo(0)->crc32, 0xCAFEF00Du);
  Dropper<IReadFile> d(archive->createAndOpenFile(stringw(u"d")));
  ASSERT_NE(d.get(), nullptr);
  EXPECT_EQ(readAll(d.get()), "described later");
  Dropper<IReadFile> e(archive->createAndOpenFile(stringw(u"e")));
  ASSERT_NE(e.get(), nullptr);
  EXPECT_EQ(readAll(e.get()), "after");
}

// Hostile or damaged headers: what is listed, and what is logged at error level.
TEST(ZipArchiveBytes, DamagedOrHostileHeadersAreRefusedAndLogged) {
  const std::string good = localEntry(stored("good", "fine"));
  const std::string after = localEntry(stored("later", "also fine"));
  Local tooBig = stored("big", "abc");
  // One below 0xFFFFFFFF, since that value means "default" in Local; far beyond the archive's
  // size.
  tooBig.compressedSize = 0xFFFFFFFF - 1;
  Local pastEnd = stored("past", "abc");
  // One byte more than the three stored.
  pastEnd.compressedSize = 4;
  Local nameCut = stored("cut", "");
  // 500 name bytes declared, none present.
  nameCut.nameLength = 500;
  Local extraCut = stored("extra", "");
  // 65535 extra bytes declared, none present.
  extraCut.extraLength = 0xFFFF;

  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> names;
    std::string logged;  // the one error line expected; empty for none
  };
  // The empty file, plain text and a stub list nothing and log nothing, and a header shorter than
  // the 30 fixed bytes ends the scan silently. A size or length past the end also stops the scan,
  // so after in "huge size" is not listed, while an unsafe name skips only its entry and the scan
  // goes on to later. Dots that form no .. component are kept and sort before later, '.' (0x2E)
  // being below 'l'.
  const std::vector<Case> cases = {
      {"empty file", "", {}, ""},
      {"not a zip", "hello world, this is no archive at all", {}, ""},
      {"leading stub", "MZ" + good, {}, ""},
      {"header cut short", good + after.substr(0, 20), {"good"}, ""},
      {"name past the end", good + localEntry(nameCut), {"good"}, "Zip archive ends inside a local header: crafted.zip"},
      {"extra field past the end", good + localEntry(extraCut), {"good"}, "Zip entry lies past the end of the archive: extra"},
      {"data past the end", good + localEntry(pastEnd), {"good"}, "Zip entry lies past the end of the archive: past"},
      {"huge size", good + localEntry(tooBig) + after, {"good"}, "Zip entry lies past the end of the archive: big"},
      {"parent folder", good + localEntry(stored("../evil", "x")) + after, {"good", "later"},
       "Zip entry has an unsafe name and is skipped: ../evil"},
      {"parent folder inside", localEntry(stored("a/b/../../../evil", "x")) + after, {"later"},
       "Zip entry has an unsafe name and is skipped: a/b/../../../evil"},
      {"backslash parent", localEntry(stored("a\\..\\..\\evil", "x")) + after, {"later"},
       "Zip entry has an unsafe name and is skipped: a\\..\\..\\evil"},
      {"absolute", localEntry(stored("/etc/passwd", "x")) + after, {"later"},
       "Zip entry has an unsafe name and is skipped: /etc/passwd"},
      {"absolute backslash", localEntry(stored("\\evil", "x")) + after, {"later"},
       "Zip entry has an unsafe name and is skipped: \\evil"},
      {"drive", localEntry(stored("C:evil", "x")) + after, {"later"}, "Zip entry has an unsafe name and is skipped: C:evil"},
      {"NUL in name", localEntry(stored(std::string("a\0b", 3), "x")) + after, {"later"},
       "Zip entry has an unsafe name and is skipped: " + std::string("a\0b", 3)},
      {"dots that are no parent", localEntry(stored("..a/b..c/...", "x")) + after, {"..a/b..c/...", "later"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Created before opening, so errors logged while scanning headers are counted.
    LogCapture log;
    Dropper<IVirtualFilesReader> archive(openZipBytes(c.bytes));
    ASSERT_NE(archive.get(), nullptr);
    EXPECT_EQ(listing(archive.get()), c.names);
    if (c.logged.empty()) {
      // The streamed message is built only when the expectation fails, so front() is reached only
      // when a line exists.
      EXPECT_TRUE(log.lines.empty()) << log.lines.front().second;
    } else {
      ASSERT_EQ(log.lines.size(), 1u);
      EXPECT_EQ(log.lines[0].first, ELL_ERROR);
      EXPECT_EQ(log.lines[0].second, c.logged);
    }
    // Whatever was listed opens and reads inside its bounds.
    for (u32 i = 0; i < archive->getFileCount(); ++i) {
      // Every listed entry must open, and reading it gives exactly storedSize bytes.
      Dropper<IReadFile> file(archive->createAndOpenFile(i));
      ASSERT_NE(file.get(), nullptr);
      EXPECT_EQ(static_cast<u32>(readAll(file.get()).size()), archive->getFileInfo(i)->storedSize);
    }
  }
}

TEST(ZipArchiveBytes, EntriesThatCannotBeOpenedGiveNullAndOneError) {
  const std::string text = compressible(5000);
  Local truncated = deflated("truncated", text);
  // Half the deflate stream is cut off, so inflating ends early.
  truncated.data.resize(truncated.data.size() / 2);
  Local longer = deflated("declared longer", text);
  // Sizes one above and one below the real 5000 both fail: the inflated length must match exactly.
  longer.uncompressedSize = static_cast<u32>(text.size() + 1);
  Local shorter = deflated("declared shorter", text);
  shorter.uncompressedSize = static_cast<u32>(text.size() - 1);
  // A few bytes claiming almost 2 GiB: refused once the stream ends, without allocating that.
  Local bomb = deflated("declared huge", text);
  // 0x7FFFFFF0 is just under 2^31, so it passes the 2 GiB limit and fails at inflation.
  bomb.uncompressedSize = 0x7FFFFFF0;
  Local over2GiB = deflated("over 2 GiB", text);
  // 0x80000000 is exactly 2^31, refused before inflating with a message of its own.
  over2GiB.uncompressedSize = 0x80000000;
  Local garbage = stored("garbage", "\xFF\xFF\xFF\xFF this is not deflate data");
  garbage.method = 8;
  // Method 8 on bytes that are not deflate data.
  garbage.uncompressedSize = 100;
  Local bzip2 = stored("b.bz2", "BZh9");
  // Method 12 is bzip2 in the zip format, which the reader refuses.
  bzip2.method = 12;
  Local encrypted = stored("secret", "0123456789ab");
  // Flag bit 0 marks the entry as encrypted.
  encrypted.flags = 1;

  struct Case {
    Local entry;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {truncated, "Zip entry could not be inflated: truncated"},
      {longer, "Zip entry could not be inflated: declared longer"},
      {shorter, "Zip entry could not be inflated: declared shorter"},
      {bomb, "Zip entry could not be inflated: declared huge"},
      {over2GiB, "File is larger than 2 GiB, not opened: over 2 GiB"},
      {garbage, "Zip entry could not be inflated: garbage"},
      {bzip2, "File has unsupported compression method: b.bz2"},
      {encrypted, "File is encrypted, which is not supported: secret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.name);
    // The archive opens and lists its one entry in every case; only opening the entry fails.
    Dropper<IVirtualFilesReader> archive(openZipBytes(localEntry(c.entry)));
    ASSERT_EQ(archive->getFileCount(), 1u);
    // Created after the archive is open, so only errors from createAndOpenFile are counted.
    LogCapture log;
    EXPECT_EQ(archive->createAndOpenFile(0u), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, ELL_ERROR);
    EXPECT_EQ(log.lines[0].second, c.logged);
  }
}

TEST(ZipArchiveBytes, DeflatedEntriesOfAnySizeInflateExactly) {
  // Sizes on both sides of 65536 = 2^16, plus empty, one byte and a much larger one.
  for (const std::size_t size : {0u, 1u, 65535u, 65536u, 65537u, 300001u}) {
    SCOPED_TRACE(size);
    const std::string text = compressible(size);
    Dropper<IVirtualFilesReader> archive(openZipBytes(localEntry(deflated("f", text))));
    ASSERT_EQ(archive->getFileCount(), 1u);
    LogCapture log;
    Dropper<IReadFile> file(archive->createAndOpenFile(0u));
    ASSERT_NE(file.get(), nullptr);
    // getSize reports the inflated size, not the packed one.
    EXPECT_EQ(file->getSize(), static_cast<s32>(size));
    EXPECT_EQ(readAll(file.get()), text);
    // A successful inflate logs nothing.
    EXPECT_TRUE(log.lines.empty());
  }
}

}  // namespace
}  // namespace quarl::io
