// The scrambled form's reader, checked against zlib's CRC-32 and a scrambler written here,
// and the store's fallback to plain bytes when the trailer does not match.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "engine/content/ProfileScramble_internal.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "tests/content/ProfileTestSupport.h"

namespace quarl::content {
namespace {

using test::Dropper;

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// The form as its definition gives it: byte i XOR key[i mod k], then zlib's CRC-32 of the plain
// document, little endian.
std::string scramble(const std::string& document, const std::string& key) {
  std::string out = document;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  const uLong crc = ::crc32(0L, reinterpret_cast<const Bytef*>(document.data()), static_cast<uInt>(document.size()));
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((crc >> shift) & 0xFF);
  return out;
}

struct ReadResult {
  std::string copied;
  bool matched;
  bool ok;
};

// Reads through a memory file over a private copy of exactly these bytes, so the sanitizer sees
// any read past them.
ReadResult readBack(const std::string& file, const std::string& key, bool plain, bool matchedBefore = true) {
  u8* copy = new u8[file.size() + 1];
  std::copy(file.begin(), file.end(), copy);
  Dropper<io::IReadFile> source(io::createMemoryReadFile(copy, static_cast<s32>(file.size()), u"p", true));
  Dropper<io::CVirtualFile> target(new io::CVirtualFile(u"profile.dat", 65536));
  ReadResult result{{}, matchedBefore, false};
  result.ok = readScrambled(source.get(), target.get(), stringc(key.c_str()), plain, &result.matched);
  target->seek(0);
  result.copied = test::readAll(target.get());
  return result;
}

TEST(ProfileCrc32, IsTheStandardCrcAndRunsOnAcrossCalls) {
  const std::string check = "123456789";
  EXPECT_EQ(crc32(0, reinterpret_cast<const u8*>(check.data()), 9), 0xCBF43926u);
  EXPECT_EQ(crc32(0, nullptr, 0), 0u);
  const std::string bytes = randomBytes(10000, 7);
  const u8* data = reinterpret_cast<const u8*>(bytes.data());
  u32 running = 0;
  for (u32 at = 0; at < bytes.size(); at += 977)
    running = crc32(running, data + at, std::min<u32>(977, bytes.size() - at));
  EXPECT_EQ(running, ::crc32(0L, data, static_cast<uInt>(bytes.size())));
}

// Document sizes around the 4096-byte blocks and the trailer, with keys whose length does
// not divide the block, so a key position that restarts per block shows.
TEST(ProfileScrambledReader, UnscramblesAcrossBlocksAndChecksTheTrailer) {
  for (const std::string key : {"k", "abc", "Seven77", "a key of 27 characters here"}) {
    for (size_t size : {0u, 1u, 3u, 4u, 4091u, 4092u, 4095u, 4096u, 4097u, 8191u, 8192u, 8193u, 12289u}) {
      SCOPED_TRACE("key length " + std::to_string(key.size()) + ", document " + std::to_string(size));
      const std::string document = randomBytes(size, static_cast<unsigned>(size + key.size()));
      const std::string file = scramble(document, key);
      ASSERT_EQ(file.size(), size + 4);
      ReadResult read = readBack(file, key, false, false);
      EXPECT_TRUE(read.ok);
      EXPECT_TRUE(read.matched);
      EXPECT_TRUE(read.copied == document);

      // A changed trailer or a changed document byte no longer matches.
      std::string badTrailer = file;
      badTrailer[badTrailer.size() - 1] ^= 0x01;
      EXPECT_FALSE(readBack(badTrailer, key, false).matched);
      if (size > 0) {
        std::string badByte = file;
        badByte[size / 2] ^= 0x40;
        EXPECT_FALSE(readBack(badByte, key, false).matched);
      }
      // Read as plain bytes, the file comes through as it is and the flag is left alone.
      read = readBack(file, key, true, false);
      EXPECT_TRUE(read.copied == file);
      EXPECT_FALSE(read.matched);
    }
  }
}

TEST(ProfileScrambledReader, AFileTooShortForTheTrailerCopiesNothingAndDoesNotMatch) {
  for (size_t size = 0; size < 4; ++size) {
    const ReadResult read = readBack(std::string(size, 'x'), "key", false);
    EXPECT_TRUE(read.copied.empty()) << size;
    EXPECT_FALSE(read.matched) << size;
  }
}

TEST(ProfileScrambledReader, WithoutAKeyTheFileIsCopiedAndTheFlagKept) {
  const std::string bytes = randomBytes(9000, 3);
  for (bool before : {true, false}) {
    const ReadResult read = readBack(bytes, "", false, before);
    EXPECT_TRUE(read.copied == bytes);
    EXPECT_EQ(read.matched, before);
  }
}

class ProfileScrambledStoreTest : public ::testing::Test {
protected:
  test::ProfileFolders folders;
  Dropper<io::IFileSystem> files{test::fileSystemFor(folders)};
  const std::string golden = test::readFileBytes(test::fixturePath("profile/ProfileGolden.dat"));
};

TEST_F(ProfileScrambledStoreTest, AKeyedStoreReadsScrambledFilesAndFallsBackToPlainOnes) {
  const std::string key = "Rainholm";
  struct Case {
    const char* what;
    std::string file;
    bool matched;
    u32 players;
    bool setAside;
  };
  std::string wrongTrailer = scramble(golden, key);
  wrongTrailer[wrongTrailer.size() - 2] ^= 0x10;
  const std::vector<Case> cases = {
      {"scrambled", scramble(golden, key), true, 2, false},
      {"plain", golden, false, 2, false},
      // Read again as plain bytes, a scrambled document is no XML.
      {"scrambled with a wrong trailer", wrongTrailer, false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : test::filesIn(folders.user)) test::removeFile(folders.user + "/" + name);
    ASSERT_TRUE(test::writeFileBytes(folders.userFile(), c.file));
    Dropper<CProfileManager> store(new CProfileManager(files.get(), nullptr, stringc(key.c_str())));
    store->loadProfiles();
    EXPECT_EQ(store->getProfileCount(), c.players);
    EXPECT_EQ(store->getTrailerMatched(), c.matched);
    EXPECT_EQ(test::readFileBytes(folders.user + "/profile.dat.corrupt").empty(), !c.setAside);
    // Whatever was read, the store writes the plain form.
    if (c.players) {
      ASSERT_TRUE(store->saveUserProfiles());
      EXPECT_TRUE(test::readFileBytes(folders.userFile()) == golden);
    }
  }
}

TEST_F(ProfileScrambledStoreTest, WithoutAKeyNoTrailerIsReadOrWritten) {
  ASSERT_TRUE(test::writeFileBytes(folders.userFile(), golden));
  ASSERT_TRUE(test::writeFileBytes(folders.commonFile(), scramble(golden, "x")));
  Dropper<CProfileManager> store(new CProfileManager(files.get(), nullptr));
  store->loadProfiles();
  EXPECT_EQ(store->getProfileCount(), 2u);
  EXPECT_TRUE(store->getTrailerMatched());
  ASSERT_TRUE(store->saveUserProfiles());
  EXPECT_EQ(test::readFileBytes(folders.userFile()).size(), golden.size());
}

}  // namespace
}  // namespace quarl::content
