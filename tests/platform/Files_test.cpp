// Read and write files: disk, memory, growing memory and sub-range views.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/platform/DiskFile.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/SubRangeReadFile.h"
#include "engine/platform/VirtualFile.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::io {
namespace {

using test::LogCapture;
using test::TempDir;
using test::wide;

// Up to n bytes from the file's position.
std::string readUpTo(IReadFile* file, s32 n) {
  // The buffer is sized for n bytes and then cut to what read reports; a negative result counts as
  // nothing read.
  std::string out(static_cast<std::size_t>(n), '\0');
  const s32 got = file->read(out.data(), n);
  out.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
  return out;
}

// Bytes 0, 1, 2, ... wrapping at 256, so any offset mistake shows in the content.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  // Byte i holds i mod 256, so pattern(300) has 0 at indexes 0 and 256, and a view that is off by
  // one shows a different byte.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i & 0xFF);
  return s;
}

// --- disk files ---

TEST(DiskReadFile, RefusesWhatCannotBeOpened) {
  TempDir dir;
  // An empty name, a missing file and a folder each give nullptr rather than a file object.
  EXPECT_EQ(createReadFile(stringw()), nullptr);
  EXPECT_EQ(createReadFile(wide(dir.file("missing.bin"))), nullptr);
  // A folder opens through stdio on Linux but is no file.
  EXPECT_EQ(createReadFile(wide(dir.path())), nullptr);
}

TEST(DiskReadFile, ReadsSeeksAndReportsSize) {
  TempDir dir;
  ASSERT_TRUE(test::writeFileBytes(dir.file("a.bin"), "0123456789"));
  const stringw name = wide(dir.file("a.bin"));
  IReadFile* file = createReadFile(name);
  ASSERT_NE(file, nullptr);
  // The size comes from the file on disk, and the position starts at 0.
  EXPECT_EQ(file->getSize(), 10);
  EXPECT_EQ(file->getPos(), 0);
  EXPECT_TRUE(file->getFileName() == name);

  EXPECT_EQ(readUpTo(file, 4), "0123");
  // A relative seek from position 4, after reading "0123", lands at 4 + 2 = 6.
  EXPECT_TRUE(file->seek(2, true));
  EXPECT_EQ(file->getPos(), 6);
  // Asking for 100 bytes returns only the 4 that are left and stops at the end, 10.
  EXPECT_EQ(readUpTo(file, 100), "6789");
  EXPECT_EQ(file->getPos(), 10);

  // Negative targets are refused and leave the position alone; past the end is accepted.
  EXPECT_FALSE(file->seek(-1));
  // -11 relative to 10 targets -1, which is refused just like the absolute -1.
  EXPECT_FALSE(file->seek(-11, true));
  EXPECT_EQ(file->getPos(), 10);
  // A position past the end is allowed, but reading there gives nothing.
  EXPECT_TRUE(file->seek(20));
  EXPECT_EQ(file->getPos(), 20);
  EXPECT_EQ(readUpTo(file, 4), "");

  EXPECT_TRUE(file->seek(1));
  EXPECT_EQ(readUpTo(file, 2), "12");
  EXPECT_EQ(readUpTo(file, 0), "");
  // A negative length reads nothing and returns 0, even with no buffer.
  EXPECT_EQ(file->read(nullptr, -5), 0);
  file->drop();
}

TEST(DiskReadFile, ConvertsBackslashesAndUtf16Paths) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("sub").c_str(), 0700), 0);
  // The file is created with the UTF-8 bytes of é, so opening it through the UTF-16 path shows the
  // name is converted to UTF-8 for the disk.
  ASSERT_TRUE(test::writeFileBytes(dir.file("sub/caf\xC3\xA9.txt"), "x"));

  stringw path = wide(dir.path());
  // The backslash separators must be turned into slashes for the file to be reached on Linux.
  path += u"\\sub\\caf\u00E9.txt";
  IReadFile* file = createReadFile(path);
  ASSERT_NE(file, nullptr);
  // The name stays as the caller gave it.
  EXPECT_TRUE(file->getFileName() == path);
  EXPECT_EQ(readUpTo(file, 5), "x");
  file->drop();
}

TEST(DiskFiles, RefuseFilesAboveTwoGigabytes) {
  TempDir dir;
  // Sparse files: no data blocks are written.
  const auto makeSized = [&](const std::string& name, off_t size) {
    const int fd = ::open(dir.file(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool ok = ::ftruncate(fd, size) == 0;
    ::close(fd);
    return ok;
  };
  // 0x7FFFFFFF is the largest s32 value and so the largest size a position can hold; 0x80000000 is
  // one byte more.
  ASSERT_TRUE(makeSized("limit.bin", 0x7FFFFFFF));
  ASSERT_TRUE(makeSized("over.bin", 0x80000000LL));

  LogCapture log;
  IReadFile* limit = createReadFile(wide(dir.file("limit.bin")));
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->getSize(), 0x7FFFFFFF);
  // Seeking to the last representable position is allowed, but one more relative byte would
  // overflow s32, so it is refused.
  EXPECT_TRUE(limit->seek(0x7FFFFFFF));
  EXPECT_FALSE(limit->seek(1, true));
  limit->drop();
  // Opening the largest permitted size logs nothing.
  EXPECT_TRUE(log.lines.empty());

  // The oversized file is refused with one error that names it.
  EXPECT_EQ(createReadFile(wide(dir.file("over.bin"))), nullptr);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, ELL_ERROR);
  EXPECT_NE(log.lines[0].second.find("over.bin"), std::string::npos);

  // Appending would run positions past the limit too.
  EXPECT_EQ(createWriteFile(wide(dir.file("over.bin")), true), nullptr);
  // Refusing the append logs a second error.
  EXPECT_EQ(log.lines.size(), 2u);
  IWriteFile* limitWriter = createWriteFile(wide(dir.file("limit.bin")), true);
  ASSERT_NE(limitWriter, nullptr);
  // Append mode puts the position at the end of the existing data, here the limit itself.
  EXPECT_EQ(limitWriter->getPos(), 0x7FFFFFFF);
  limitWriter->drop();
}

TEST(DiskWriteFile, CreatesTruncatesAndAppends) {
  TempDir dir;
  const stringw name = wide(dir.file("out.bin"));

  IWriteFile* file = createWriteFile(name, false);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->getFileName() == name);
  EXPECT_EQ(file->write("hello", 5), 5);
  EXPECT_EQ(file->getPos(), 5);
  EXPECT_TRUE(file->seek(1));
  // Overwriting at position 1 replaces one byte without shortening the file, which gives "hEllo"
  // and leaves the position at 2.
  EXPECT_EQ(file->write("E", 1), 1);
  // -3 relative to 2 targets -1, which is refused, so the position stays at 2.
  EXPECT_FALSE(file->seek(-3, true));
  EXPECT_EQ(file->getPos(), 2);
  // A zero-byte write returns 0 and changes nothing.
  EXPECT_EQ(file->write("x", 0), 0);
  file->drop();
  EXPECT_EQ(test::readFileBytes(dir.file("out.bin")), "hEllo");

  // Reopening with true appends after the existing five bytes.
  file = createWriteFile(name, true);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->write("!!", 2), 2);
  file->drop();
  EXPECT_EQ(test::readFileBytes(dir.file("out.bin")), "hEllo!!");

  // Reopening with false truncates the file to empty even though nothing is written.
  file = createWriteFile(name, false);
  ASSERT_NE(file, nullptr);
  file->drop();
  EXPECT_EQ(test::readFileBytes(dir.file("out.bin")), "");
}

TEST(DiskWriteFile, RefusesWhatCannotBeOpened) {
  TempDir dir;
  // An empty name, a missing folder and a folder itself, even in append mode, all give nullptr.
  EXPECT_EQ(createWriteFile(stringw(), false), nullptr);
  EXPECT_EQ(createWriteFile(wide(dir.file("missing/out.bin")), false), nullptr);
  EXPECT_EQ(createWriteFile(wide(dir.path()), true), nullptr);
}

// Unbuffered writes: a full disk shows in the count of the write itself, not at close.
TEST(DiskWriteFile, ReportsAFullDiskAtOnce) {
  // /dev/full is a Linux device whose writes fail for lack of space; opening it succeeds.
  IWriteFile* file = createWriteFile(u"/dev/full", false);
  ASSERT_NE(file, nullptr);
  // The write reports 0 bytes right away instead of deferring the failure.
  EXPECT_EQ(file->write("abc", 3), 0);
  file->drop();
}

// --- memory file ---

TEST(MemoryFile, ClampsReadsWritesAndSeeksToItsBuffer) {
  char bytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  IReadFile* reader = createMemoryReadFile(bytes, 10, u"mem", false);
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->getSize(), 10);
  EXPECT_TRUE(reader->getFileName() == u"mem");

  ASSERT_TRUE(reader->seek(8));
  // From 8 only two bytes remain in the 10-byte buffer, so a 5-byte read yields "89" and the next
  // read at the end yields nothing.
  EXPECT_EQ(readUpTo(reader, 5), "89");
  EXPECT_EQ(readUpTo(reader, 5), "");

  // The writer works on the same array the reader views.
  IWriteFile* writer = createMemoryWriteFile(bytes, 10, u"mem", false);
  ASSERT_NE(writer, nullptr);
  ASSERT_TRUE(writer->seek(8));
  // Writes are clamped like reads: from 8 only 2 of the 5 bytes fit, and the position stops at 10.
  EXPECT_EQ(writer->write("abcde", 5), 2);
  EXPECT_EQ(writer->getPos(), 10);
  EXPECT_EQ(std::string(bytes, 10), "01234567ab");

  struct SeekCase {
    s32 from;
    s32 to;
    bool relative;
    bool taken;
    s32 after;
  };
  // Each case starts at 8. Absolute targets must lie in 0..10 inclusive, so 11 and -1 fail.
  // Relative targets add to 8: +2 reaches 10, +3 gives 11 and fails, -8 gives 0, and -9 gives -1
  // and fails. A refused seek leaves the position at 8.
  const SeekCase cases[] = {
      {8, 11, false, false, 8}, {8, 10, false, true, 10}, {8, 0, false, true, 0}, {8, -1, false, false, 8},
      {8, 2, true, true, 10},   {8, 3, true, false, 8},   {8, -8, true, true, 0}, {8, -9, true, false, 8},
  };
  for (const SeekCase& c : cases) {
    ASSERT_TRUE(writer->seek(c.from));
    EXPECT_EQ(writer->seek(c.to, c.relative), c.taken) << c.to << (c.relative ? " relative" : "");
    EXPECT_EQ(writer->getPos(), c.after) << c.to << (c.relative ? " relative" : "");
  }
  writer->drop();
  reader->drop();
}

TEST(MemoryFile, NullMemoryGivesNoFile) {
  EXPECT_EQ(createMemoryReadFile(nullptr, 10, u"m", false), nullptr);
  EXPECT_EQ(createMemoryWriteFile(nullptr, 10, u"m", true), nullptr);
}

// Both views share one count and one position; the buffer is freed with the last reference
// (the leak checker reports it otherwise).
TEST(MemoryFile, BothViewsShareOneObject) {
  CMemoryFile* file = new CMemoryFile(new u8[4], 4, u"m", true);
  IWriteFile* writer = file;
  IReadFile* reader = file;
  // grab raises the count to 2. Because both views are the same object, the first drop below only
  // lowers the count to 1 and returns false.
  reader->grab();
  EXPECT_EQ(writer->write("wxyz", 4), 4);
  // The write through the writer moved the position the reader sees, because both views share it.
  EXPECT_EQ(reader->getPos(), 4);
  ASSERT_TRUE(reader->seek(0));
  EXPECT_EQ(readUpTo(reader, 4), "wxyz");
  EXPECT_FALSE(writer->drop());
  // The second drop frees the object and returns true.
  EXPECT_TRUE(reader->drop());
}

// --- virtual file ---

TEST(VirtualFile, GrowsByChunksAndReadsBackInOrder) {
  CVirtualFile* file = new CVirtualFile(u"v", 4);
  IWriteFile* writer = file;
  IReadFile* reader = file;
  // A new file owns no chunks, and an empty write allocates none either.
  EXPECT_EQ(file->getChunkCount(), 0u);
  EXPECT_EQ(writer->write("", 0), 0);
  EXPECT_EQ(file->getChunkCount(), 0u);

  EXPECT_EQ(writer->write("abcd", 4), 4);
  // Four bytes fill the first 4-byte chunk, and a second chunk is already allocated. In every case
  // in these tests the count is size / chunk size + 1, rounded down: 4/4+1 = 2 and 5/4+1 = 2.
  EXPECT_EQ(file->getChunkCount(), 2u);
  EXPECT_EQ(writer->write("e", 1), 1);
  EXPECT_EQ(file->getChunkCount(), 2u);
  EXPECT_EQ(reader->getSize(), 5);

  // Unlike on disk, seeking beyond the size is refused here: 6 is past the 5 bytes written.
  EXPECT_FALSE(reader->seek(6));
  EXPECT_FALSE(reader->seek(-1));
  EXPECT_EQ(reader->getPos(), 5);
  ASSERT_TRUE(reader->seek(0));
  // Reading back crosses the chunk boundary between "abcd" and "e" in order.
  EXPECT_EQ(readUpTo(reader, 10), "abcde");
  EXPECT_EQ(readUpTo(reader, 10), "");
  EXPECT_TRUE(file->getFileName() == u"v");
  // One drop releases the file, since writer and reader are the same object with one reference.
  writer->drop();
}

TEST(VirtualFile, OverwritesInPlaceAndGrowsOnlyPastTheEnd) {
  CVirtualFile* file = new CVirtualFile(u"v", 4);
  IWriteFile* writer = file;
  IReadFile* reader = file;
  ASSERT_EQ(writer->write("0123456789", 10), 10);
  // 10 bytes in 4-byte chunks gives 10/4+1 = 3 by the same rule.
  EXPECT_EQ(file->getChunkCount(), 3u);

  ASSERT_TRUE(writer->seek(2));
  // Writing inside the data overwrites in place: "0123456789" becomes "01ABCDE789", the size stays
  // 10 and the position ends at 7.
  EXPECT_EQ(writer->write("ABCDE", 5), 5);
  EXPECT_EQ(reader->getSize(), 10);
  // The relative seek moves from 7 to 7 - 2 = 5.
  ASSERT_TRUE(writer->seek(-2, true));
  EXPECT_EQ(writer->getPos(), 5);
  // Six bytes from position 5 overwrite positions 5 to 9 and add one byte at 10, so the size grows
  // only by 1, to 11.
  EXPECT_EQ(writer->write("xyzuvw", 6), 6);
  EXPECT_EQ(reader->getSize(), 11);

  ASSERT_TRUE(reader->seek(3));
  // Positions 3 to 5 span the boundary at 4 between the first two chunks: "B", "C", and then "x"
  // from the later write.
  EXPECT_EQ(readUpTo(reader, 3), "BCx");
  ASSERT_TRUE(reader->seek(0));
  EXPECT_EQ(readUpTo(reader, 20), "01ABCxyzuvw");
  writer->drop();
}

// A larger document across many chunks, as the profile store builds one.
TEST(VirtualFile, KeepsLargeDocumentsAcrossChunks) {
  CVirtualFile* file = new CVirtualFile(u"profile.dat", 0x10000);
  const std::string data = pattern(200000);
  // 777-byte writes do not divide 0x10000 evenly, so many writes straddle a chunk boundary; the
  // last write is 200000 - 257 * 777 = 311 bytes.
  for (std::size_t at = 0; at < data.size(); at += 777) {
    const s32 n = static_cast<s32>(std::min<std::size_t>(777, data.size() - at));
    ASSERT_EQ(static_cast<IWriteFile*>(file)->write(data.data() + at, n), n);
  }
  // 200000 / 65536 + 1, rounded down, is 4, which matches the count rule.
  EXPECT_EQ(file->getChunkCount(), 4u);
  IReadFile* reader = file;
  ASSERT_TRUE(reader->seek(0));
  // Asking for more than is stored returns exactly the 200000 bytes.
  EXPECT_EQ(readUpTo(reader, 300000), data);
  reader->drop();
}

// --- sub-range view ---

TEST(SubRangeReadFile, ClampsToItsRange) {
  std::string bytes = pattern(1000);
  IReadFile* parent = createMemoryReadFile(bytes.data(), 1000, u"parent", false);
  // The view covers parent bytes 100 to 109 and takes its own reference, which raises the parent's
  // count to 2.
  IReadFile* view = createSubRangeReadFile(u"entry", parent, 100, 10);
  EXPECT_EQ(parent->getReferenceCount(), 2);
  EXPECT_EQ(view->getSize(), 10);
  EXPECT_TRUE(view->getFileName() == u"entry");

  // Reads stop at the view's length of 10 even though the parent holds more.
  EXPECT_EQ(readUpTo(view, 20), bytes.substr(100, 10));
  EXPECT_EQ(view->getPos(), 10);
  EXPECT_EQ(readUpTo(view, 20), "");

  struct SeekCase {
    s32 to;
    bool relative;
    s32 after;
  };
  // Unlike the other files, every seek here succeeds and is clamped to 0..10: -5 gives 0, 50 gives
  // 10, relative +3 from 4 gives 7, and -20 from 7 gives 0.
  const SeekCase cases[] = {{-5, false, 0}, {50, false, 10}, {4, false, 4}, {3, true, 7}, {-20, true, 0}, {10, false, 10}};
  for (const SeekCase& c : cases) {
    EXPECT_TRUE(view->seek(c.to, c.relative));
    EXPECT_EQ(view->getPos(), c.after) << c.to;
  }
  ASSERT_TRUE(view->seek(7));
  // From view position 7 only 3 bytes remain, parent bytes 107 to 109.
  EXPECT_EQ(readUpTo(view, 20), bytes.substr(107, 3));

  view->drop();
  // Dropping the view releases its reference on the parent.
  EXPECT_EQ(parent->getReferenceCount(), 1);
  parent->drop();
}

TEST(SubRangeReadFile, EmptyWithoutParent) {
  // Without a parent the view has size 0: a seek still succeeds but clamps to 0, and reads return
  // nothing.
  IReadFile* view = createSubRangeReadFile(u"none", nullptr, 100, 10);
  char buffer[4];
  EXPECT_EQ(view->getSize(), 0);
  EXPECT_EQ(view->read(buffer, 4), 0);
  EXPECT_TRUE(view->seek(3));
  EXPECT_EQ(view->getPos(), 0);
  view->drop();
}

TEST(SubRangeReadFile, ReadsARangeOfADiskFile) {
  TempDir dir;
  const std::string bytes = pattern(5000);
  ASSERT_TRUE(test::writeFileBytes(dir.file("archive.bin"), bytes));
  IReadFile* parent = createReadFile(wide(dir.file("archive.bin")));
  ASSERT_NE(parent, nullptr);
  // The range 4990 + 100 runs 90 bytes past the end of the 5000-byte file.
  IReadFile* view = createSubRangeReadFile(u"part", parent, 4990, 100);
  parent->drop();  // the view keeps it alive

  // The range reaches past the file's end: the view answers what the parent delivers.
  EXPECT_EQ(view->getSize(), 100);
  EXPECT_EQ(readUpTo(view, 100), bytes.substr(4990));
  // The position advances by the 10 bytes delivered, not by the 100 requested.
  EXPECT_EQ(view->getPos(), 10);
  view->drop();
}

// Every read positions the parent itself, so interleaved views never disturb each other.
TEST(SubRangeReadFile, ViewsShareOneParent) {
  TempDir dir;
  const std::string bytes = pattern(300);
  ASSERT_TRUE(test::writeFileBytes(dir.file("archive.bin"), bytes));
  IReadFile* parent = createReadFile(wide(dir.file("archive.bin")));
  ASSERT_NE(parent, nullptr);
  IReadFile* first = createSubRangeReadFile(u"first", parent, 10, 50);
  IReadFile* second = createSubRangeReadFile(u"second", parent, 200, 50);
  // Each view holds its own reference on the parent: 1 + 2 = 3.
  EXPECT_EQ(parent->getReferenceCount(), 3);

  EXPECT_EQ(readUpTo(first, 5), bytes.substr(10, 5));
  EXPECT_EQ(readUpTo(second, 5), bytes.substr(200, 5));
  // Moving the parent between reads has no effect on the views: first continues at 15 from its own
  // position.
  ASSERT_TRUE(parent->seek(0));
  EXPECT_EQ(readUpTo(first, 5), bytes.substr(15, 5));
  // second had read 5 of its 50 bytes, so a 100-byte request gets the remaining 45, parent bytes
  // 205 to 249.
  EXPECT_EQ(readUpTo(second, 100), bytes.substr(205, 45));

  first->drop();
  second->drop();
  EXPECT_EQ(parent->getReferenceCount(), 1);
  parent->drop();
}

}  // namespace
}  // namespace quarl::io
