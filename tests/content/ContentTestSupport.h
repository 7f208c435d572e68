// Helpers for tests that load content through the real content manager: a working folder of
// small files written by the test, and a plain content kind with a processor that reads it.
// A test file's text may name other content it holds ("uses font fonts/a.fnt" per line), so
// chains of holders (scene prototype -> font -> page texture) are made from a few lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/ContentCache.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/ContentManager.h"
#include "engine/platform/FileSystem.h"
#include "tests/support/FileTestSupport.h"
#include "tests/support/TestSupport.h"

namespace quarl::test {

inline ContentType typeCode(const std::string& code) { return fourcc(code[0], code[1], code[2], code[3]); }

inline std::string codeText(ContentType type) {
  std::string text;
  for (u32 i = 0; i < 4; ++i) text += static_cast<char>((type >> (8 * i)) & 0xFF);
  return text;
}

// Content of any type code: the text of its file and the content it holds (one reference each).
class CTestContent : public IContentObject {
public:
  CTestContent(ContentType type, const ContentKey& key, u32 flags, const std::string& text)
      : IContentObject(key, flags), type(type), text(text) {}
  ~CTestContent() override {
    for (IContentObject* object : held) object->drop();
  }
  IContentObject* cloneContent() override {
    CTestContent* copy = new CTestContent(type, getContentKey(), getContentFlags(), text);
    for (IContentObject* object : held) {
      object->grab();
      copy->held.push_back(object);
    }
    return copy;
  }
  ContentType getContentType() const override { return type; }

  ContentType type;
  std::string text;
  std::vector<IContentObject*> held;
};

// Reads CTestContent of one type with fixed flags. A file whose text is "fail" loads nothing.
// Lines "uses <code> <path>" load that content relative to the file while it reads.
class CTestProcessor : public content::IContentProcessor {
public:
  CTestProcessor(ContentType type, u32 flags, s32 priority = 0, bool listens = false)
      : type(type), flags(flags), priority(priority) {
    if (listens) listenToDeviceEvents();
  }

  s32 getPriority() const override { return priority; }
  ContentType getContentType() const override { return type; }

  IContentObject* load(content::CContentManager* manager, io::IReadFile* file, const ContentKey& key) override {
    const std::string text = readAll(file);
    loads.push_back(narrow(file->getFileName()));
    if (text == "fail") return nullptr;
    CTestContent* object = new CTestContent(type, key, flags, text);
    manager->pushSearchPath(file->getFileName());
    std::istringstream lines(text);
    std::string word, code, path;
    while (lines >> word) {
      if (word != "uses" || !(lines >> code >> path)) continue;
      if (IContentObject* used = manager->getContent(typeCode(code), wide(path), true)) object->held.push_back(used);
    }
    manager->popSearchPath();
    return object;
  }

  bool save(content::CContentManager*, IContentObject* object, io::IWriteFile* file, void*) override {
    const std::string& text = static_cast<CTestContent*>(object)->text;
    return file->write(text.data(), static_cast<s32>(text.size())) == static_cast<s32>(text.size());
  }

  void update(IEvent* event, content::CContentTypeCache& cache) override {
    if (updates) updates->push_back(codeText(type) + ":" + std::to_string(event->getType()) + ":" + std::to_string(cache.size()));
  }

  bool onParametersApplied(CEventDeviceParametersApplied*) override {
    if (updates) updates->push_back(codeText(type) + ":hook10");
    return false;
  }

  ContentType type;
  u32 flags;
  s32 priority;
  std::vector<std::string> loads;
  std::vector<std::string>* updates = nullptr;
};

// Puts the working directory back when the test leaves, after changing into a fresh folder.
struct ContentFolder {
  TempDir dir;
  WorkingDirectoryGuard guard;
  ContentFolder() { EXPECT_EQ(chdir(dir.path().c_str()), 0); }

  // Writes a file (folders made as needed) relative to the folder.
  void write(const std::string& path, const std::string& bytes) const {
    const std::filesystem::path full = std::filesystem::path(dir.path()) / path;
    std::filesystem::create_directories(full.parent_path());
    ASSERT_TRUE(writeFileBytes(full.string(), bytes)) << path;
  }
  bool exists(const std::string& path) const { return std::filesystem::exists(std::filesystem::path(dir.path()) / path); }
};

// A real file system, a processors manager with whatever the test registers, and a manager.
struct ContentBed : ContentFolder {
  io::IFileSystem* fileSystem;
  content::CContentProcessorsManager* processors;
  content::CContentManager* manager;

  explicit ContentBed(video::IVideoDriver* videoDriver = nullptr, scene::CNodeFactory* nodeFactory = nullptr)
      : fileSystem(io::createFileSystem(nullptr)),
        processors(new content::CContentProcessorsManager(videoDriver, nullptr, fileSystem, nodeFactory)),
        manager(new content::CContentManager(videoDriver, fileSystem, processors)) {}
  ~ContentBed() {
    manager->drop();
    processors->drop();
    fileSystem->drop();
  }
  ContentBed(const ContentBed&) = delete;
  ContentBed& operator=(const ContentBed&) = delete;

  // Registered with the processors manager, which keeps it; no reference for the caller.
  CTestProcessor* addProcessor(const std::string& code, u32 flags, s32 priority = 0, bool listens = false) {
    CTestProcessor* processor = new CTestProcessor(typeCode(code), flags, priority, listens);
    processors->registerProcessor(processor);
    processor->drop();
    return processor;
  }

  // The test content under the path, with the caller's reference; null when nothing loads.
  CTestContent* get(const std::string& code, const std::string& path, bool relative = true) {
    return static_cast<CTestContent*>(manager->getContent(typeCode(code), wide(path), relative));
  }
};

}  // namespace quarl::test
