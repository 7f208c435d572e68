// Sounds through the real content manager: a folder (the engine test pack unless another is
// given) mounted in a file system, the processors the installs give every processors manager,
// a content manager over them.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioDriver.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/UIServices.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {

class TestPackContent {
public:
  // The driver makes the sounds; it must outlive this object.
  explicit TestPackContent(IAudioDriver* audioDriver, const std::string& folder = QUARL_TEST_DATA_DIR) {
    scene::installUIServices();
    installAudioServices();
    files = io::createFileSystem(nullptr);
    EXPECT_NE(files->addFileArchive(wide(folder)), nullptr);
    processors = new content::CContentProcessorsManager(nullptr, audioDriver, files, nullptr);
    manager = new content::CContentManager(nullptr, files, processors);
  }
  ~TestPackContent() {
    manager->drop();
    processors->drop();
    files->drop();
  }
  TestPackContent(const TestPackContent&) = delete;
  TestPackContent& operator=(const TestPackContent&) = delete;

  io::IFileSystem* files;
  content::CContentProcessorsManager* processors;
  content::CContentManager* manager;
};

}  // namespace quarl::test
