// Configuration documents as the game reads them: written to a private folder on the disk and
// opened through the engine's file system and XML reader.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/IXMLReader.h"
#include "engine/core/String.h"
#include "engine/platform/FileSystem.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace game::test {

class ConfigFiles {
public:
  ConfigFiles() : fileSystem(quarl::io::createFileSystem(nullptr)) {}
  ~ConfigFiles() { fileSystem->drop(); }
  ConfigFiles(const ConfigFiles&) = delete;
  ConfigFiles& operator=(const ConfigFiles&) = delete;

  // Writes the bytes to the relative path (its folders must exist) and returns the full path.
  quarl::stringw write(const std::string& relative, const std::string& bytes) {
    const std::string path = dir.file(relative);
    EXPECT_TRUE(quarl::test::writeFileBytes(path, bytes)) << path;
    return quarl::test::wide(path);
  }

  // A reader over the document (the caller drops it); null when it cannot be opened.
  quarl::io::IXMLReader* open(const std::string& relative, const std::string& bytes) {
    return fileSystem->createXMLReader(write(relative, bytes));
  }

  // Reads the document into the object with its load and releases the reader.
  template <typename T>
  void load(T& object, const std::string& xml, const std::string& relative = "config.xml") {
    quarl::io::IXMLReader* reader = open(relative, xml);
    ASSERT_NE(reader, nullptr);
    object.load(reader);
    reader->drop();
  }

  quarl::test::TempDir dir;
  quarl::io::IFileSystem* fileSystem;
};

// A configuration document holding one Properties element with the given value elements.
inline std::string levelWith(const std::string& values) {
  return "<?xml version=\"1.0\"?>\n<Level>\n<Properties>\n" + values + "</Properties>\n</Level>\n";
}

}  // namespace game::test
