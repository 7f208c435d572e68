// The file system: lookup order over the disk and mounted archives, mounting by name and by
// content, the file factories and XML by path.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/platform/CFileSystem.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/MemoryFile.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::io {
namespace {

// The shared file-test helpers (TempDir, LogCapture, readAll, wide, ...).
using namespace test;

// Appends the low 16 bits of v as two bytes, low byte first, so 0x1234 adds 0x34 and then 0x12;
// any higher bits are dropped.
void putU16(std::string& out, u32 v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// Builds a little-endian 32-bit value from two 16-bit halves, low half first: 0x12345678 becomes
// the bytes 78 56 34 12. Both archive builders below depend on this order.
void putU32(std::string& out, u32 v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

// One archive member, its stored name and its raw bytes, as used by both builders.
struct Entry {
  std::string name;
  std::string data;
};

// A packed archive: header, the entries' data, then the directory; everything after the
// header XORed with the password.
std::string packedArchive(const std::vector<Entry>& entries, const std::string& password = "") {
  // The body holds all entry data first and then the directory. Offsets are absolute file
  // positions, which is why 16 is added for the header that sits in front of the body.
  std::string body;
  std::vector<u32> offsets;
  for (const Entry& e : entries) {
    // For example, the entries "packed" (6 bytes) and then "o" get offsets 16 and 22.
    offsets.push_back(static_cast<u32>(16 + body.size()));
    body += e.data;
  }
  // The directory starts right after the last data byte; in the example that is 16 + 7 = 23.
  const u32 directory = static_cast<u32>(16 + body.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Each directory record holds a 16-bit name length, the name bytes, the 32-bit data offset and
    // the 32-bit data size.
    putU16(body, static_cast<u32>(entries[i].name.size()));
    body += entries[i].name;
    putU32(body, offsets[i]);
    putU32(body, static_cast<u32>(entries[i].data.size()));
  }
  // The password repeats over the body from its first byte, so with "key" byte 3 is XORed with 'k'
  // again, and the header stays readable. The empty check also keeps i % size from dividing by
  // zero.
  for (std::size_t i = 0; i < body.size() && !password.empty(); ++i) body[i] ^= password[i % password.size()];
  // Gives four magic bytes: the three letters plus the string's terminating zero, because the
  // length 4 is passed explicitly.
  std::string out("QCA", 4);
  // The magic is followed by the directory offset, the entry count and a zero word, which makes
  // the header the 16 bytes the offsets assume.
  putU32(out, directory);
  putU32(out, static_cast<u32>(entries.size()));
  putU32(out, 0);
  return out + body;
}

// A zip of stored entries: local headers only, which is all the reader walks.
std::string zipArchive(const std::vector<Entry>& entries) {
  // Entries are laid back to back with no central directory. Each header's sizes must equal the
  // data length exactly, because the name and the data follow it directly.
  std::string out;
  for (const Entry& e : entries) {
    // The local header signature that opens every entry.
    putU32(out, 0x04034B50);
    putU16(out, 10);  // version needed
    putU16(out, 0);   // flags
    putU16(out, 0);   // stored
    putU32(out, 0);   // time and date
    putU32(out, 0);   // CRC, not checked
    // The compressed and uncompressed sizes are equal because method 0 stores the data as it is.
    putU32(out, static_cast<u32>(e.data.size()));
    putU32(out, static_cast<u32>(e.data.size()));
    putU16(out, static_cast<u32>(e.name.size()));
    // The extra field length is zero, so the name is followed directly by the data.
    putU16(out, 0);
    out += e.name + e.data;
  }
  return out;
}

// Returns the marker "<null>" when nothing opens, which keeps a missing file apart from an empty
// one in the expectations. The file is dropped after reading, so a lookup leaves no reference
// behind.
std::string openAndRead(IFileSystem* fs, const stringw& path) {
  IReadFile* file = fs->createAndOpenFile(path);
  if (!file) return "<null>";
  std::string bytes = readAll(file);
  file->drop();
  return bytes;
}

class FileSystemTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Relative paths in every test resolve inside the fresh temporary folder. guard is declared
    // before dir, so it outlives the temporary folder.
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    fs = createFileSystem(nullptr);
  }
  void TearDown() override { fs->drop(); }

  WorkingDirectoryGuard guard;
  TempDir dir;
  IFileSystem* fs = nullptr;
};

TEST_F(FileSystemTest, LooksOnTheDiskThenInArchivesInMountOrder) {
  // The same name exists on disk, in the mounted folder and in the packed archive, so each unlink
  // below uncovers the next source in lookup order.
  ASSERT_EQ(mkdir("images", 0700), 0);
  ASSERT_TRUE(test::writeFileBytes("data.txt", "disk"));
  ASSERT_TRUE(test::writeFileBytes("images/data.txt", "folder"));
  ASSERT_TRUE(test::writeFileBytes("images.qca", packedArchive({{"data.txt", "packed"}, {"only.txt", "o"}})));

  IVirtualFilesReader* folder = fs->addFileArchive(u"images");
  IVirtualFilesReader* packed = fs->addFileArchive(u"images.qca");
  ASSERT_NE(folder, nullptr);
  ASSERT_NE(packed, nullptr);
  // A folder mount reports the type "mount" and the packed file reports "qca". getFileArchive
  // indexes in mount order and answers nullptr past the end.
  EXPECT_EQ(narrow(folder->getArchiveType()), "mount");
  EXPECT_EQ(narrow(packed->getArchiveType()), "qca");
  ASSERT_EQ(fs->getFileArchiveCount(), 2u);
  EXPECT_EQ(fs->getFileArchive(0), folder);
  EXPECT_EQ(fs->getFileArchive(1), packed);
  EXPECT_EQ(fs->getFileArchive(2), nullptr);

  // The working directory is searched first. After each unlink the lookup falls through to the
  // folder mount, and then to the packed archive mounted second.
  EXPECT_EQ(openAndRead(fs, u"data.txt"), "disk");
  ASSERT_EQ(unlink("data.txt"), 0);
  EXPECT_EQ(openAndRead(fs, u"data.txt"), "folder");
  ASSERT_EQ(unlink("images/data.txt"), 0);
  EXPECT_EQ(openAndRead(fs, u"data.txt"), "packed");
  EXPECT_EQ(openAndRead(fs, u"absent.txt"), "<null>");
  // Archives match names exactly: no case folding, no separator conversion.
  EXPECT_EQ(openAndRead(fs, u"DATA.txt"), "<null>");

  // The second argument decides whether mounted archives are searched. only.txt exists only inside
  // the packed archive, while the folder images counts as present from the disk alone.
  EXPECT_TRUE(fs->existFile(u"only.txt", true));
  EXPECT_FALSE(fs->existFile(u"only.txt", false));
  EXPECT_TRUE(fs->existFile(u"images", false));
  EXPECT_FALSE(fs->existFile(u"absent.txt", true));
}

TEST_F(FileSystemTest, MountsByNameThenByContent) {
  // Each case checks that mounting picks the right reader, that the entry opens through the file
  // system and that nothing is logged.
  const std::string packed = packedArchive({{"p.txt", "from packed"}});
  const std::string zip = zipArchive({{"z.txt", "from zip"}});
  ASSERT_TRUE(test::writeFileBytes("data.zip", packed));       // misnamed: content decides
  ASSERT_TRUE(test::writeFileBytes("archive", zip));           // no extension, not a folder
  ASSERT_TRUE(test::writeFileBytes("keyed.qca", packedArchive({{"k.txt", "from keyed"}}, "key")));
  ASSERT_TRUE(test::writeFileBytes("plain", "neither kind"));

  struct Case {
    const char16_t* path;
    const char* password;
    const char* type;
    const char16_t* entry;
    const char* content;
  };
  // data.zip reports qca and archive reports zip, so an extension never overrides the bytes.
  // keyed.qca is given the same password it was built with.
  const Case cases[] = {
      {u"data.zip", nullptr, "qca", u"p.txt", "from packed"},
      {u"archive", nullptr, "zip", u"z.txt", "from zip"},
      {u"keyed.qca", "key", "qca", u"k.txt", "from keyed"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    // A nullptr password stands for none, as in the first two cases.
    IVirtualFilesReader* archive = fs->addFileArchive(c.path, c.password);
    ASSERT_NE(archive, nullptr) << narrow(c.path);
    EXPECT_EQ(narrow(archive->getArchiveType()), c.type) << narrow(c.path);
    EXPECT_EQ(openAndRead(fs, c.entry), c.content) << narrow(c.path);
    EXPECT_TRUE(log.lines.empty()) << narrow(c.path);
  }
  EXPECT_EQ(fs->getFileArchiveCount(), 3u);

  // There are three failures: a missing file with a known extension, an existing file whose bytes
  // no reader accepts, and a missing name with no extension. Each yields one error naming the path
  // as given, and the mount count stays at 3.
  for (const char16_t* path : {u"nowhere.zip", u"plain", u"missing"}) {
    LogCapture log;
    EXPECT_EQ(fs->addFileArchive(path), nullptr) << narrow(path);
    ASSERT_EQ(log.lines.size(), 1u) << narrow(path);
    EXPECT_EQ(log.lines[0].first, ELL_ERROR);
    EXPECT_EQ(log.lines[0].second, "Could not create archive for: " + narrow(path));
  }
  EXPECT_EQ(fs->getFileArchiveCount(), 3u);
}

TEST_F(FileSystemTest, MountsAnOpenFileByContentOnly) {
  std::string packed = packedArchive({{"m.txt", "in memory"}});
  // "mem.bin" carries no archive extension, so only the content can select the reader.
  IReadFile* file = createMemoryReadFile(packed.data(), static_cast<s32>(packed.size()), u"mem.bin", false);
  IVirtualFilesReader* archive = fs->addFileArchive(file);
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(narrow(archive->getArchiveType()), "qca");
  EXPECT_EQ(openAndRead(fs, u"m.txt"), "in memory");
  // The caller still owns its file.
  EXPECT_GE(file->getReferenceCount(), 1);
  file->drop();

  // Even with a .zip name, content that no reader accepts fails, and the error names the file by
  // its own name.
  std::string junk = "definitely not an archive";
  file = createMemoryReadFile(junk.data(), static_cast<s32>(junk.size()), u"junk.zip", false);
  {
    LogCapture log;
    EXPECT_EQ(fs->addFileArchive(file), nullptr);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], std::make_pair(s32{ELL_ERROR}, std::string("Could not create archive for: junk.zip")));
  }
  // After the failed mount the file's count is back to 1, so no reader kept a reference to it.
  EXPECT_EQ(file->getReferenceCount(), 1);
  file->drop();

  LogCapture log;
  // The cast selects the overload that takes an open file. A nullptr there fails quietly, without
  // the error that a failed path logs.
  EXPECT_EQ(fs->addFileArchive(static_cast<IReadFile*>(nullptr)), nullptr);
  EXPECT_TRUE(log.lines.empty());
}

// Answers every name ending in ".fake" and counts how often it is asked to build.
class FakeLoader : public IVirtualFilesLoader {
public:
  // An archive with no entries whose name and type are both "fake"; it only has to show which
  // loader built it.
  class Archive : public IVirtualFilesReader {
  public:
    const stringw& getArchiveName() const override { return name; }
    const stringw& getArchiveType() const override { return type; }
    u32 getFileCount() const override { return 0; }
    IReadFile* createAndOpenFile(u32) override { return nullptr; }
    IReadFile* createAndOpenFile(const stringw&) override { return nullptr; }
    s32 findFile(const stringw&) const override { return -1; }
    const SVirtualFileEntry* getFileInfo(u32) const override { return nullptr; }
    stringw name{u"fake"};
    stringw type{u"fake"};
  };

  // Content is never recognised, so this loader can only win by name.
  bool isALoadableFileFormat(IReadFile*) const override { return false; }
  bool isALoadableFileName(const stringw& path) const override {
    // Takes the last five characters; a path of five or fewer characters gives an empty string and
    // matches nothing. For "some.qca" (8 characters), subString(3, 5) gives "e.qca", so this
    // loader also claims that name.
    const stringw ext = path.size() > 5 ? path.subString(path.size() - 5, 5) : stringw();
    return ext == u".fake" || ext == u"e.qca";
  }
  IVirtualFilesReader* createArchive(IReadFile*, const char*) override { return nullptr; }
  IVirtualFilesReader* createArchive(const stringw&, const char*) override {
    // built must point at a counter before any build; the test sets it right after construction.
    ++*built;
    return new Archive();
  }
  int* built = nullptr;
};

TEST_F(FileSystemTest, AddedLoadersComeAfterTheBuiltInOnes) {
  int built = 0;
  FakeLoader* loader = new FakeLoader();
  loader->built = &built;
  fs->addArchiveLoader(loader);
  // A null loader must be ignored without disturbing the loaders already added.
  fs->addArchiveLoader(nullptr);

  // The packed loader answers this name first, so the fake one is never asked to build.
  ASSERT_TRUE(test::writeFileBytes("some.qca", packedArchive({{"a", "b"}})));
  IVirtualFilesReader* archive = fs->addFileArchive(u"some.qca");
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(narrow(archive->getArchiveType()), "qca");
  // built staying 0 shows the built-in packed loader was asked first for "some.qca", even though
  // the fake loader also claims that name.
  EXPECT_EQ(built, 0);

  archive = fs->addFileArchive(u"x.fake");
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(narrow(archive->getArchiveType()), "fake");
  // x.fake matches no built-in loader, so the search reaches the added one, which builds exactly
  // once.
  EXPECT_EQ(built, 1);
}

TEST_F(FileSystemTest, RemovingAnArchiveHandsItsReferenceToTheCaller) {
  ASSERT_TRUE(test::writeFileBytes("a.qca", packedArchive({{"a.txt", "a"}})));
  IVirtualFilesReader* archive = fs->addFileArchive(u"a.qca");
  ASSERT_NE(archive, nullptr);
  EXPECT_EQ(openAndRead(fs, u"a.txt"), "a");

  // After removal the count drops to 0 and the entry no longer resolves through the file system.
  fs->removeFileArchive(archive);
  EXPECT_EQ(fs->getFileArchiveCount(), 0u);
  EXPECT_EQ(openAndRead(fs, u"a.txt"), "<null>");
  fs->removeFileArchive(archive);  // no longer mounted: nothing happens
  // A count of 1 after both calls shows that the first removal passed the file system's reference
  // to the caller and the second dropped nothing. The drop below then frees the archive.
  EXPECT_EQ(archive->getReferenceCount(), 1);
  archive->drop();
}

TEST_F(FileSystemTest, WritesAndReadsXMLByPath) {
  IXMLWriter* writer = fs->createXMLWriter(u"doc.xml");
  ASSERT_NE(writer, nullptr);
  writer->writeXMLHeader();
  // The attribute value contains an ampersand, so the writer must escape it and the reader
  // unescape it for the round trip to match.
  writer->writeElement(u"Scene", true, u"Name", u"menu & more");
  writer->writeLineBreak();
  // hasFailed stays false as long as every write reached the file.
  EXPECT_FALSE(writer->hasFailed());
  writer->drop();

  // Through a mounted folder as well as from the disk.
  ASSERT_EQ(mkdir("sub", 0700), 0);
  // After the move, doc.xml is reachable only through the mount of sub, while sub/doc.xml still
  // resolves from the disk.
  ASSERT_EQ(rename("doc.xml", "sub/doc.xml"), 0);
  ASSERT_NE(fs->addFileArchive(u"sub"), nullptr);
  for (const char16_t* path : {u"sub/doc.xml", u"doc.xml"}) {
    IXMLReader* reader = fs->createXMLReader(path);
    ASSERT_NE(reader, nullptr) << narrow(path);
    bool found = false;
    // Only element nodes are checked; the header and the line break produce other node types,
    // which are skipped.
    while (reader->read()) {
      if (reader->getNodeType() != EXN_ELEMENT) continue;
      EXPECT_EQ(narrow(reader->getNodeName()), "Scene");
      EXPECT_EQ(narrow(reader->getAttributeValue(stringw(u"Name"))), "menu & more");
      found = true;
    }
    EXPECT_TRUE(found) << narrow(path);
    reader->drop();
  }

  // Each of these returns nullptr: a missing file, a null open file, and a writer path whose
  // folder does not exist.
  EXPECT_EQ(fs->createXMLReader(u"absent.xml"), nullptr);
  EXPECT_EQ(fs->createXMLReader(static_cast<IReadFile*>(nullptr)), nullptr);
  EXPECT_EQ(fs->createXMLWriter(u"missing/doc.xml"), nullptr);
  // A null write target still yields a writer, but one that reports failure from the start.
  IXMLWriter* nowhere = fs->createXMLWriter(static_cast<IWriteFile*>(nullptr));
  ASSERT_NE(nowhere, nullptr);
  EXPECT_TRUE(nowhere->hasFailed());
  nowhere->drop();
}

TEST_F(FileSystemTest, UniqueNamesSkipFilesThatExist) {
  // The expected names come from replaying the shared generator. After the same seed, the file
  // system must draw the same values and format them the same way: "save" plus six digits of
  // nextUInt() % 999999.
  CMersenneTwister* random = EngineServices::get()->getRandom();
  // 16 bytes hold "save", six digits and the terminating zero with room to spare.
  char first[16];
  char second[16];
  random->seed(1234);
  std::snprintf(first, sizeof(first), "save%06u", static_cast<unsigned>(random->nextUInt() % 999999u));
  std::snprintf(second, sizeof(second), "save%06u", static_cast<unsigned>(random->nextUInt() % 999999u));

  random->seed(1234);
  // Nothing exists yet, so the first draw after seeding is taken.
  EXPECT_EQ(narrow(fs->createUniqueFileName(wide(dir.path()), u"save")), first);

  // With the first candidate taken, the same seed makes the file system skip it and use the second
  // draw.
  ASSERT_TRUE(test::writeFileBytes(dir.file(first), ""));
  random->seed(1234);
  EXPECT_EQ(narrow(fs->createUniqueFileName(wide(dir.path()), u"save")), second);
}

TEST_F(FileSystemTest, RemovesRenamesAndCreatesFiles) {
  ASSERT_TRUE(test::writeFileBytes("old.txt", "old"));
  ASSERT_TRUE(test::writeFileBytes("target.txt", "target"));
  ASSERT_EQ(mkdir("folder", 0700), 0);

  // Renaming over an existing file replaces it, as a safe save needs.
  EXPECT_TRUE(fs->renameFile(u"old.txt", u"target.txt"));
  EXPECT_EQ(test::readFileBytes("target.txt"), "old");
  // old.txt is gone after the rename, so renaming it again fails.
  EXPECT_FALSE(fs->renameFile(u"old.txt", u"other.txt"));

  EXPECT_TRUE(fs->removeFile(u"target.txt"));
  // Removing a file that no longer exists fails.
  EXPECT_FALSE(fs->removeFile(u"target.txt"));
  EXPECT_FALSE(fs->removeFile(u"folder"));  // files only
  EXPECT_TRUE(fs->existFile(u"folder", false));

  IWriteFile* out = fs->createAndWriteFile(u"log.txt");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->write("ab", 2), 2);
  out->drop();
  // true appends, so the second write lands after "ab" instead of replacing the file.
  out = fs->createAndWriteFile(u"log.txt", true);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->write("cd", 2), 2);
  out->drop();
  EXPECT_EQ(test::readFileBytes("log.txt"), "abcd");
  // No file is created when its folder is missing.
  EXPECT_EQ(fs->createAndWriteFile(u"missing/log.txt"), nullptr);

  char buffer[4] = {'w', 'x', 'y', 'z'};
  // A null buffer gives no file in either direction, whatever the size.
  EXPECT_EQ(fs->createMemoryReadFile(nullptr, 4, u"m", false), nullptr);
  EXPECT_EQ(fs->createMemoryWriteFile(nullptr, 4, u"m", false), nullptr);
  IReadFile* memory = fs->createMemoryReadFile(buffer, 4, u"m", false);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(readAll(memory), "wxyz");
  memory->drop();

  IWriteFile* growing = fs->createVirtualFile(u"v", 2);
  ASSERT_NE(growing, nullptr);
  EXPECT_EQ(growing->write("hello", 5), 5);
  // The virtual file is both writer and reader, so the same object is read back through the cast.
  IReadFile* back = dynamic_cast<IReadFile*>(growing);
  ASSERT_NE(back, nullptr);
  // Writing left the shared position at 5, the end, so it must be rewound before reading.
  ASSERT_TRUE(back->seek(0));
  EXPECT_EQ(readAll(back), "hello");
  growing->drop();
}

TEST_F(FileSystemTest, KeepsTheFoldersItIsGiven) {
  // All three folders start empty and are stored exactly as set, with no check that they exist.
  EXPECT_TRUE(fs->getUserDataFolder().empty());
  EXPECT_TRUE(fs->getCommonDataFolder().empty());
  EXPECT_TRUE(fs->getCacheFolder().empty());
  fs->setUserDataFolder(u"/home/u/.local/share/p/t");
  fs->setCommonDataFolder(u"common");
  fs->setCacheFolder(u"cache");
  EXPECT_EQ(narrow(fs->getUserDataFolder()), "/home/u/.local/share/p/t");
  EXPECT_EQ(narrow(fs->getCommonDataFolder()), "common");
  EXPECT_EQ(narrow(fs->getCacheFolder()), "cache");
}

}  // namespace
}  // namespace quarl::io
