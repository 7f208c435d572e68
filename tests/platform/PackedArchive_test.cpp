// Packed archives: archives built with qcapack's writer (with and without a password), the
// keystream checked byte by byte, damaged and hostile directories, and the tool itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/PackedArchive.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/qcapack/PackedWriter.h"

namespace quarl::io {
namespace {

// The shared file-test helpers (TempDir, LogCapture, readAll, wide, ...).
using namespace test;
using tools::PackedEntry;

// Archive names whose bytes map one to one onto units 0-255.
stringw latin1(const std::string& bytes) {
  // Each byte becomes one UTF-16 unit of the same value. The detour through u8 stops bytes of 0x80
  // and above from sign-extending, so "z\xE9" yields the units 'z' and 0x00E9, which the archive's
  // own names decode to.
  stringw out;
  for (const char c : bytes) out.append(static_cast<wchar>(static_cast<u8>(c)));
  return out;
}

// The data is copied byte for byte, so an entry made from a std::string with an explicit length
// keeps any embedded NULs in its name and data.
PackedEntry entry(const std::string& name, const std::string& data) {
  return PackedEntry{name, std::vector<u8>(data.begin(), data.end())};
}

// A writer failure is only a nonfatal expectation carrying the writer's message. The bytes are
// returned anyway, so the calling test goes on and fails on its own checks too.
std::vector<u8> build(const std::vector<PackedEntry>& entries, const std::string& password) {
  std::vector<u8> bytes;
  std::string error;
  EXPECT_TRUE(tools::buildPackedArchive(entries, password, bytes, error)) << error;
  return bytes;
}

// The archive reads from its own copy of exactly these bytes.
IVirtualFilesReader* openPacked(const std::vector<u8>& bytes, const char* password) {
  // The backslash in the archive name is deliberate: the tests expect getArchiveName to give it
  // back with a forward slash.
  return test::openArchiveBytes(createPackedArchiveLoader, bytes.data(), bytes.size(), u"data\\images.qca", password);
}

// Little-endian, the byte order of the header and directory fields: 21 is written as the bytes 15
// 00 00 00. The caller must keep at + 3 inside the vector, since nothing here checks it.
void putU32(std::vector<u8>& bytes, std::size_t at, u32 v) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<u8>((v >> (8 * i)) & 0xFF);
}

// The inverse of putU32: the bytes 15 00 00 00 read back as 21.
u32 getU32(const std::vector<u8>& bytes, std::size_t at) {
  return static_cast<u32>(bytes[at]) | (static_cast<u32>(bytes[at + 1]) << 8) | (static_cast<u32>(bytes[at + 2]) << 16) |
         (static_cast<u32>(bytes[at + 3]) << 24);
}

// 100000 bytes in which the i / 251 term shifts the step-7 pattern every 251 bytes, so a chunk
// read from the wrong place or out of order shows up. For example, byte 251 is (1757 + 1) & 0xFF =
// 222.
std::string bigData() {
  std::string s(100000, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return s;
}

TEST(PackedArchive, ReadsBackWhatTheWriterPackedWithAnyPassword) {
  const std::string big = bigData();
  const std::vector<PackedEntry> entries = {
      entry("menu/bg.png", "background"), entry("b.txt", "bee"),     entry("empty", ""),
      entry("z\xE9", "latin"),            entry("big.bin", big),     entry("Menu/bg.png", "other case"),
  };
  // A null password opens an archive built with "", so having no password and having an empty one
  // must read alike. The others try keys of one, three and forty bytes.
  for (const char* password : {static_cast<const char*>(nullptr), "", "k", "abc", "a much longer password of 40 bytes....."}) {
    SCOPED_TRACE(password ? password : "(null)");
    // A fresh capture for each password, so the empty log checked at the end belongs to this
    // password alone.
    LogCapture log;
    Dropper<IVirtualFilesReader> archive(openPacked(build(entries, password ? password : ""), password));
    ASSERT_NE(archive.get(), nullptr);
    EXPECT_EQ(narrow(archive->getArchiveType()), "qca");
    EXPECT_EQ(narrow(archive->getArchiveName()), "data/images.qca");
    // Sorted by unsigned units; the byte 0xE9 becomes U+00E9, not sign-extended.
    EXPECT_EQ(listing(archive.get()),
              (std::vector<std::string>{"Menu/bg.png", "b.txt", "big.bin", "empty", "menu/bg.png", "z\xC3\xA9"}));
    // Indices follow the sorted listing: the sixth name in it has index 5.
    EXPECT_EQ(archive->findFile(latin1("z\xE9")), 5);

    for (const PackedEntry& e : entries) {
      SCOPED_TRACE(e.name);
      const s32 index = archive->findFile(latin1(e.name));
      ASSERT_GE(index, 0);
      const SVirtualFileEntry* info = archive->getFileInfo(static_cast<u32>(index));
      // Both sizes equal the raw length, so the writer stores entries as they are and the reader
      // reports none as compressed.
      EXPECT_EQ(info->storedSize, e.data.size());
      EXPECT_EQ(info->uncompressedSize, e.data.size());
      Dropper<IReadFile> file(archive->createAndOpenFile(latin1(e.name)));
      if (e.data.empty()) {
        // Found, but an empty entry has nothing to open.
        EXPECT_EQ(file.get(), nullptr);
        continue;
      }
      ASSERT_NE(file.get(), nullptr);
      // The opened file is named after the entry alone, with no archive path in front.
      EXPECT_TRUE(file->getFileName() == latin1(e.name));
      EXPECT_EQ(readAll(file.get()), std::string(e.data.begin(), e.data.end()));
    }
    // Lookup is exact: no separator conversion, no case folding, no match on the last part alone,
    // and the empty name matches nothing.
    for (const char16_t* missing : {u"menu\\bg.png", u"MENU/bg.png", u"bg.png", u""})
      EXPECT_EQ(archive->findFile(stringw(missing)), -1);
    // Index 6 is one past the last of the six entries.
    EXPECT_EQ(archive->createAndOpenFile(6u), nullptr);
    EXPECT_EQ(archive->getFileInfo(6u), nullptr);
    EXPECT_TRUE(log.lines.empty());
  }
}

TEST(PackedArchive, ScramblesEveryByteAfterTheHeaderWithTheRepeatingKey) {
  // One 5-byte entry puts the directory at 21, whose first byte takes key byte (21 - 16) mod 3 = 2.
  const std::string password = "XYZ";
  // The unscrambled build of the same entry is the reference each keyed byte is compared with, so
  // the two must have the same length.
  const std::vector<u8> plain = build({entry("ab", "12345")}, "");
  const std::vector<u8> keyed = build({entry("ab", "12345")}, password);
  ASSERT_EQ(plain.size(), keyed.size());
  // The directory offset sits at byte 4: a 16-byte header plus 5 data bytes puts the directory at
  // 21.
  ASSERT_EQ(getU32(plain, 4), 21u);
  EXPECT_EQ(plain[21], 2);  // name length, low byte
  EXPECT_EQ(keyed[21], 2 ^ 'Z');
  for (std::size_t p = 0; p < plain.size(); ++p) {
    // Bytes 0 to 15 stay plain, so the magic and the offsets are read before any key is applied.
    // From byte 16 on, the password repeats: for example, byte 17 takes password[1], 'Y'.
    const u8 key = p < 16 ? 0 : static_cast<u8>(password[(p - 16) % 3]);
    EXPECT_EQ(keyed[p], plain[p] ^ key) << "at " << p;
  }
  Dropper<IVirtualFilesReader> archive(openPacked(keyed, "XYZ"));
  ASSERT_EQ(listing(archive.get()), std::vector<std::string>{"ab"});
  Dropper<IReadFile> file(archive->createAndOpenFile(0u));
  ASSERT_NE(file.get(), nullptr);
  EXPECT_EQ(readAll(file.get()), "12345");
}

TEST(PackedArchive, WrongOrMissingPasswordFindsNothing) {
  const std::vector<u8> bytes = build({entry("menu/bg.png", "background"), entry("b.txt", "bee")}, "right");
  // "righ" and "rightt" differ from the right key only at its end. Both must fail just like a
  // plainly wrong or a missing password.
  for (const char* password : {static_cast<const char*>(nullptr), "wrong", "righ", "rightt"}) {
    SCOPED_TRACE(password ? password : "(null)");
    LogCapture log;
    Dropper<IVirtualFilesReader> archive(openPacked(bytes, password));
    // A wrong key still yields an archive object. The scrambled directory only fails its checks,
    // is logged, and leaves the archive empty.
    ASSERT_NE(archive.get(), nullptr);
    EXPECT_EQ(archive->findFile(stringw(u"menu/bg.png")), -1);
    EXPECT_EQ(archive->findFile(stringw(u"b.txt")), -1);
    EXPECT_FALSE(log.lines.empty());
  }
}

// Directories that do not fit the file are refused whole; unsafe names are skipped alone.
TEST(PackedArchive, DamagedOrHostileDirectoriesAreRefusedAndLogged) {
  const std::vector<PackedEntry> normal = {entry("a.txt", "aaaa"), entry("b.txt", "bbbb")};
  const std::vector<u8> base = build(normal, "");
  // The offset comes from the unscrambled header, so the patches below can aim at fields inside
  // the directory's records.
  const u32 directory = getU32(base, 4);
  const std::string damaged = "Packed archive directory is damaged or the password is wrong: data/images.qca";
  const std::string unsafe = "Packed archive entry has an unsafe name and is skipped: ";

  // Each case patches its own copy of the well-formed archive, writing four little-endian bytes at
  // the given offset.
  auto patched = [&](std::size_t at, u32 value) {
    std::vector<u8> b = base;
    putU32(b, at, value);
    return b;
  };
  // Dropping the last byte cuts the directory's last record short.
  std::vector<u8> cut = base;
  cut.pop_back();
  std::vector<u8> nameLengthPastEnd = base;
  // The directory starts with a 16-bit little-endian name length. 0xFFFF here asks for a name that
  // runs far past the end.
  nameLengthPastEnd[directory] = 0xFF;
  nameLengthPastEnd[directory + 1] = 0xFF;

  struct Case {
    const char* what;
    std::vector<u8> bytes;
    std::vector<std::string> names;
    std::vector<std::string> logged;
  };
  // Each record is a 2-byte name length, the name, a 4-byte offset and a 4-byte size, so a
  // five-letter name makes a 15-byte record. A count of zero is a valid empty archive with nothing
  // logged, and the word at byte 12 is not checked. For "data size one too many", the size is
  // chosen so that the second entry ends exactly one byte past the file's end.
  const std::vector<Case> cases = {
      {"well formed", base, {"a.txt", "b.txt"}, {}},
      {"count one larger", patched(8, 3), {}, {damaged}},
      {"count huge", patched(8, 0xFFFFFFFF), {}, {damaged}},
      {"count zero", patched(8, 0), {}, {}},
      {"directory past the end", patched(4, static_cast<u32>(base.size()) + 1), {}, {damaged}},
      {"directory in the header", patched(4, 8), {}, {damaged}},
      {"directory offset huge", patched(4, 0xFFFFFFF0), {}, {damaged}},
      {"last byte missing", cut, {}, {damaged}},
      {"name length past the end", nameLengthPastEnd, {}, {damaged}},
      // First record: 2 + 5 name bytes, then offset and size.
      {"data past the end", patched(directory + 11, 0xFFFFFF00), {}, {damaged}},
      // Second record: 2 + 5 name bytes at directory + 15, its size at directory + 26.
      {"data size one too many", patched(directory + 26, static_cast<u32>(base.size()) - getU32(base, directory + 22) + 1),
       {}, {damaged}},
      {"data in the header", patched(directory + 7, 4), {}, {damaged}},
      {"data offset huge", patched(directory + 7, 0xFFFFFFFF), {}, {damaged}},
      {"reserved word set", patched(12, 0xDEADBEEF), {"a.txt", "b.txt"}, {}},
      {"short header", std::vector<u8>(base.begin(), base.begin() + 10), {}, {"File is not a packed archive: data/images.qca"}},
      {"wrong magic", patched(0, 0x00414350), {}, {"File is not a packed archive: data/images.qca"}},
      {"parent folder", build({entry("a.txt", "a"), entry("../evil", "x"), entry("sub/../../evil", "y")}, ""),
       {"a.txt"}, {unsafe + "../evil", unsafe + "sub/../../evil"}},
      {"absolute", build({entry("/etc/passwd", "x"), entry("\\evil", "y"), entry("c:evil", "z"), entry("b", "b")}, ""),
       {"b"}, {unsafe + "/etc/passwd", unsafe + "\\evil", unsafe + "c:evil"}},
      {"NUL in name", build({entry(std::string("a\0b", 3), "x"), entry("b", "b")}, ""), {"b"},
       {unsafe + std::string("a\0b", 3)}},
  };
  // Every case must still give an archive object. A refusal shows as an empty listing plus log
  // lines, never as a null.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    Dropper<IVirtualFilesReader> archive(openPacked(c.bytes, nullptr));
    ASSERT_NE(archive.get(), nullptr);
    EXPECT_EQ(listing(archive.get()), c.names);
    std::vector<std::string> logged;
    for (const auto& line : log.lines) {
      // All of the loader's complaints, damaged directories and unsafe names alike, are logged as
      // errors.
      EXPECT_EQ(line.first, ELL_ERROR);
      logged.push_back(line.second);
    }
    EXPECT_EQ(logged, c.logged);
    // Entries kept beside skipped ones must still open, with their full stored size.
    for (u32 i = 0; i < archive->getFileCount(); ++i) {
      Dropper<IReadFile> file(archive->createAndOpenFile(i));
      ASSERT_NE(file.get(), nullptr);
      EXPECT_EQ(static_cast<u32>(file->getSize()), archive->getFileInfo(i)->storedSize);
    }
  }
}

TEST(PackedArchive, EmptyEntryMayPointAnywhere) {
  // Keyed with "pw", so the patch below works on scrambled bytes.
  std::vector<u8> bytes = build({entry("empty", ""), entry("full", "data")}, "pw");
  // The first record's offset, unscrambled, rewritten to point far past the end.
  const u32 directory = getU32(bytes, 4);
  // The first record's offset follows its 2-byte length and the 5 bytes of "empty".
  const std::size_t at = directory + 2 + 5;
  // Scrambling is an XOR, so flipping every scrambled bit also flips every plain bit. The small
  // offset that was stored becomes its complement, above four billion and far past the end.
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] ^= 0xFF;
  Dropper<IVirtualFilesReader> archive(openPacked(bytes, "pw"));
  // The impossible offset is accepted because an empty entry never reads a byte.
  EXPECT_EQ(listing(archive.get()), (std::vector<std::string>{"empty", "full"}));
  EXPECT_EQ(archive->createAndOpenFile(stringw(u"empty")), nullptr);
  Dropper<IReadFile> full(archive->createAndOpenFile(stringw(u"full")));
  ASSERT_NE(full.get(), nullptr);
  EXPECT_EQ(readAll(full.get()), "data");
}

TEST(PackedArchive, OpenedEntriesOutliveTheArchive) {
  // The vector from build is a temporary; the archive reads from its own copy.
  IVirtualFilesReader* archive = openPacked(build({entry("a", "alpha")}, "pw"), "pw");
  IReadFile* file = archive->createAndOpenFile(0u);
  // Dropping the archive before reading shows that an opened entry does not need the archive to
  // stay alive.
  archive->drop();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(readAll(file), "alpha");
  file->drop();
}

TEST(PackedArchiveLoader, RecognisesQcaNamesAndTheMagic) {
  Dropper<IVirtualFilesLoader> loader(createPackedArchiveLoader(nullptr));
  // The name check ignores case and looks only at the last part's final dot, so a dot in a folder
  // name does not matter.
  for (const char16_t* name : {u"images.qca", u"IMAGES.QCA", u"a.b/x.Qca"})
    EXPECT_TRUE(loader->isALoadableFileName(stringw(name)));
  // "images.qca.bak" fails because only the final extension counts, and "qca" alone has no dot at
  // all.
  for (const char16_t* name : {u"images.zip", u"images", u"qca", u"images.qca.bak"})
    EXPECT_FALSE(loader->isALoadableFileName(stringw(name)));

  struct Case {
    std::string bytes;
    bool loadable;
  };
  // Four bytes, the magic with its NUL, decide the format. Three bytes are not enough.
  const std::vector<Case> cases = {
      {std::string("QCA\0", 4), true},  // only the magic: recognised, though its directory is missing
      {std::string("QCA\0", 4) + std::string(40, 'x'), true},
      {std::string("QCA", 3), false},
      {std::string("QCB\0", 4) + std::string(12, '\0'), false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string bytes = c.bytes;
    IReadFile* file = createMemoryReadFile(bytes.data(), static_cast<s32>(bytes.size()), stringw(u"m"), false);
    ASSERT_NE(file, nullptr);
    // The probe starts away from the beginning. The check below shows that it reads the magic from
    // offset 0 and leaves the position at 0.
    file->seek(static_cast<s32>(bytes.size() / 2));
    EXPECT_EQ(loader->isALoadableFileFormat(file), c.loadable) << bytes.size();
    EXPECT_EQ(file->getPos(), 0);
    file->drop();
  }
  // A null file gives a null archive.
  EXPECT_EQ(loader->createArchive(static_cast<IReadFile*>(nullptr), "pw"), nullptr);
}

// --- the packing tool ---

int runTool(const std::string& arguments) { return test::runCommand(std::string("'") + QUARL_QCAPACK + "' " + arguments); }

TEST(QcapackTool, PacksAFolderThatMountsWithThePasswordFromTheEnvironment) {
  TempDir dir;
  // Paths are single-quoted so that spaces in the temporary path reach mkdir as one word.
  ASSERT_EQ(test::runCommand("mkdir -p '" + dir.file("images/menu") + "'"), 0);
  ASSERT_TRUE(test::writeFileBytes(dir.file("images/menu/bg.png"), "background"));
  ASSERT_TRUE(test::writeFileBytes(dir.file("images/logo.png"), bigData()));
  ASSERT_TRUE(test::writeFileBytes(dir.file("images/empty.txt"), ""));

  const std::string archivePath = dir.file("images.qca");
  // The password is passed by the variable's name, so it never appears on the command line. It is
  // unset right after, so no later test sees it.
  ASSERT_EQ(setenv("QUARL_TEST_ARCHIVE_KEY", "from the environment", 1), 0);
  ASSERT_EQ(runTool("--password-env QUARL_TEST_ARCHIVE_KEY -o '" + archivePath + "' '" + dir.file("images") + "'"), 0);
  unsetenv("QUARL_TEST_ARCHIVE_KEY");

  Dropper<IFileSystem> fs(createFileSystem(nullptr));
  // Once the archive is registered with the file system, fs->createAndOpenFile below finds entries
  // by their names inside the archive.
  IVirtualFilesReader* archive = fs->addFileArchive(wide(archivePath), "from the environment");
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(narrow(archive->getArchiveType()), "qca");
  // Names are relative to the packed folder, with '/' between folders, and the empty file is
  // packed too.
  EXPECT_EQ(listing(archive), (std::vector<std::string>{"empty.txt", "logo.png", "menu/bg.png"}));
  Dropper<IReadFile> bg(fs->createAndOpenFile(stringw(u"menu/bg.png")));
  ASSERT_NE(bg.get(), nullptr);
  EXPECT_EQ(readAll(bg.get()), "background");
  Dropper<IReadFile> logo(fs->createAndOpenFile(stringw(u"logo.png")));
  ASSERT_NE(logo.get(), nullptr);
  EXPECT_EQ(readAll(logo.get()), bigData());

  // Byte for byte what the writer makes from the same files.
  std::vector<u8> expected;
  std::string error;
  ASSERT_TRUE(tools::buildPackedArchive(
      {entry("empty.txt", ""), entry("logo.png", bigData()), entry("menu/bg.png", "background")},
      "from the environment", expected, error));
  const std::string written = test::readFileBytes(archivePath);
  // The tool's file must match, byte for byte and keyed bytes included, what the writer makes from
  // the same entries in name order.
  EXPECT_EQ(written, std::string(expected.begin(), expected.end()));
}

TEST(QcapackTool, PacksFilesUnderTheirGivenPathsWithAPasswordArgument) {
  TempDir dir;
  ASSERT_EQ(test::runCommand("mkdir -p '" + dir.file("sub") + "'"), 0);
  ASSERT_TRUE(test::writeFileBytes(dir.file("sub/a.txt"), "aaa"));
  ASSERT_TRUE(test::writeFileBytes(dir.file("b.txt"), "bbb"));
  // Run from inside the folder so the arguments stay relative. The leading "./" does not survive
  // into the stored name.
  ASSERT_EQ(test::runCommand("cd '" + dir.path() + "' && '" + QUARL_QCAPACK + "' -p pw -o out.qca ./sub/a.txt b.txt"), 0);

  Dropper<IFileSystem> fs(createFileSystem(nullptr));
  Dropper<IVirtualFilesLoader> loader(createPackedArchiveLoader(fs.get()));
  Dropper<IVirtualFilesReader> archive(loader->createArchive(wide(dir.file("out.qca")), "pw"));
  ASSERT_NE(archive.get(), nullptr);
  EXPECT_EQ(listing(archive.get()), (std::vector<std::string>{"b.txt", "sub/a.txt"}));
  // A missing archive file gives a null archive, not an empty one.
  EXPECT_EQ(loader->createArchive(wide(dir.file("missing.qca")), "pw"), nullptr);
}

TEST(QcapackTool, RefusesBadInputWithoutWritingAnything) {
  TempDir dir;
  ASSERT_TRUE(test::writeFileBytes(dir.file("a.txt"), "a"));
  const std::string out = "-o '" + dir.file("out.qca") + "' ";
  unsetenv("QUARL_TEST_UNSET_KEY");
  struct Case {
    std::string arguments;
    int status;
  };
  // Exit status 2 marks a usage error in the arguments, and 1 an input that cannot be packed.
  // Every refusal must leave out.qca unwritten.
  const std::vector<Case> cases = {
      {out, 2},                                                             // nothing to pack
      {"'" + dir.file("a.txt") + "'", 2},                                   // no output
      {"--password-env QUARL_TEST_UNSET_KEY " + out + "'" + dir.file("a.txt") + "'", 2},
      {out + "'" + dir.file("missing.txt") + "'", 1},
      {out + "'" + dir.file("a.txt") + "' '" + dir.file("a.txt") + "'", 1},  // one name twice
      {out + "'" + dir.path() + "/../" + dir.path().substr(dir.path().rfind('/') + 1) + "/a.txt'", 1},  // absolute
      {"--unknown " + out + "'" + dir.file("a.txt") + "'", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(runTool(c.arguments + " 2>/dev/null"), c.status);
    EXPECT_TRUE(test::readFileBytes(dir.file("out.qca")).empty());
  }
  // A relative ".." path is refused too.
  EXPECT_EQ(test::runCommand("cd '" + dir.file("") + "' && '" + QUARL_QCAPACK + "' -o out.qca ../" +
                             dir.path().substr(dir.path().rfind('/') + 1) + "/a.txt 2>/dev/null"),
            1);
  EXPECT_TRUE(test::readFileBytes(dir.file("out.qca")).empty());
}

TEST(QcapackTool, HelpGoesToStandardOutputWithSuccess) {
  TempDir dir;
  for (const char* flag : {"--help", "-h"}) {
    SCOPED_TRACE(flag);
    // Both streams go to files, so the test can tell standard output from standard error.
    EXPECT_EQ(runTool(std::string(flag) + " >'" + dir.file("out.txt") + "' 2>'" + dir.file("err.txt") + "'"), 0);
    EXPECT_NE(test::readFileBytes(dir.file("out.txt")).find("usage: qcapack"), std::string::npos);
    EXPECT_TRUE(test::readFileBytes(dir.file("err.txt")).empty());
  }
}

TEST(QcapackTool, InputsPastTheSizeLimitAreRefusedBeforeTheyAreRead) {
  TempDir dir;
  // Sparse: 3 GiB of size, no disk space.
  ASSERT_EQ(test::runCommand("truncate -s 3G '" + dir.file("big.bin") + "'"), 0);
  ASSERT_TRUE(test::writeFileBytes(dir.file("small.txt"), "small"));
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow memory needs more address space than a limit would leave.
  const std::string limit;
#else
  // Reading the input would need far more memory than this.
  const std::string limit = "ulimit -v 400000 && ";
#endif
  // ulimit -v caps the tool's address space at 400000 KiB, about 390 MiB. Had the tool read
  // big.bin before checking its size, it would have run out of memory first.
  EXPECT_EQ(test::runCommand("cd '" + dir.path() + "' && " + limit + "'" + QUARL_QCAPACK +
                             "' -o out.qca small.txt big.bin 2>err.txt"),
            1);
  EXPECT_NE(test::readFileBytes(dir.file("err.txt")).find("larger than 2 GiB"), std::string::npos);
  // small.txt was fine, yet nothing is written: one oversized input refuses the whole run.
  EXPECT_TRUE(test::readFileBytes(dir.file("out.qca")).empty());
}

}  // namespace
}  // namespace quarl::io
