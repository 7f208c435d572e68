// The split-image tool run as a user runs it: its output reads back as the input image, its
// temporary file is its own, and its help is an answer, not an error.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/ContentKey.h"
#include "engine/core/Utf.h"
#include "engine/platform/DiskFile.h"
#include "engine/video/Image.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/support/TestSupport.h"

namespace quarl::video {
namespace {

using test::TempDir;

int runTool(const std::string& arguments) { return test::runCommand(std::string("'") + QUARL_IMGSPLIT + "' " + arguments); }

CImage* readImage(const std::string& path) {
  io::IReadFile* file = io::createReadFile(utf8ToUtf16(path.c_str()));
  if (!file) return nullptr;
  CImageIORegistry registry;
  CImage* image = registry.createImageFromFile(file, nullptr, ContentKey());
  file->drop();
  return image;
}

// A small translucent PNG, written by the engine's own writer.
bool writePng(const std::string& path) {
  CImage* image = new CImage(ContentKey(), ECF_A8R8G8B8, dimension2d<u32>(8, 4));
  image->fill(SColor(0x80FF8040u));
  io::IWriteFile* file = io::createWriteFile(utf8ToUtf16(path.c_str()), false);
  CImageIORegistry registry;
  const bool written = file && registry.writeImageToFile(image, file);
  if (file) file->drop();
  image->drop();
  return written;
}

TEST(ImgsplitTool, LeavesFilesNamedLikeATemporaryAlone) {
  TempDir dir;
  const std::string input = dir.file("in.png");
  ASSERT_TRUE(writePng(input));
  const std::string output = dir.file("out.qimg");
  // A user's own file with the name a fixed temporary name would take.
  ASSERT_TRUE(test::writeFileBytes(output + ".tmp", "mine"));
  ASSERT_EQ(runTool("qimg --color raw --alpha raw '" + input + "' '" + output + "'"), 0);
  EXPECT_EQ(test::readFileBytes(output + ".tmp"), "mine");

  CImage* original = readImage(input);
  CImage* split = readImage(output);
  ASSERT_NE(original, nullptr);
  ASSERT_NE(split, nullptr);
  EXPECT_EQ(split->getSize(), original->getSize());
  original->drop();
  split->drop();

  // Nothing else is left beside the output.
  EXPECT_EQ(test::runCommand("test $(ls -A '" + dir.path() + "' | wc -l) -eq 3"), 0);
}

TEST(ImgsplitTool, HelpGoesToStandardOutputWithSuccessAndMistakesToStandardError) {
  TempDir dir;
  const std::string streams = " >'" + dir.file("out.txt") + "' 2>'" + dir.file("err.txt") + "'";
  for (const char* arguments : {"--help", "-h", "qimg --help"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(runTool(arguments + streams), 0);
    EXPECT_NE(test::readFileBytes(dir.file("out.txt")).find("usage: imgsplit"), std::string::npos);
    EXPECT_TRUE(test::readFileBytes(dir.file("err.txt")).empty());
  }
  EXPECT_EQ(runTool("--bogus" + streams), 2);
  EXPECT_TRUE(test::readFileBytes(dir.file("out.txt")).empty());
  EXPECT_NE(test::readFileBytes(dir.file("err.txt")).find("usage: imgsplit"), std::string::npos);
}

}  // namespace
}  // namespace quarl::video
