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
    if (updates)
      updates->push_back(codeText(type) + ":" + std::to_string(event->getType()) + ":" + std::to_string(cache.size()));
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
  bool exists(const std::string& path) const {
    return std::filesystem::exists(std::filesystem::path(dir.path()) / path);
  }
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

  // A real PNG of one colour, made by ImageMagick, at the path under the folder.
  void makePng(const std::string& path, u32 width, u32 height) {
    write(path, "");
    ASSERT_EQ(runCommand("convert -size " + std::to_string(width) + "x" + std::to_string(height) + " xc:'#FF8040' " +
                         dir.file(path)),
              0);
  }

  // The test content under the path, with the caller's reference; null when nothing loads.
  CTestContent* get(const std::string& code, const std::string& path, bool relative = true) {
    return static_cast<CTestContent*>(manager->getContent(typeCode(code), wide(path), relative));
  }
};

// An atlas frame with nothing but its key, for content values that step through frames.
class CTestAtlasTexture : public IAtlasTexture {
public:
  CTestAtlasTexture(const ContentKey& key, u32 flags) : IAtlasTexture(key, flags) {}
  IContentObject* cloneContent() override { return new CTestAtlasTexture(getContentKey(), getContentFlags()); }
};

// Reads prepared files "flags=N" (and "plain" for an object that is no atlas frame under the
// atlas code) into objects of its type.
class CPreparedProcessor : public content::IContentProcessor {
public:
  explicit CPreparedProcessor(ContentType type) : type(type) {}
  ContentType getContentType() const override { return type; }
  IContentObject* load(content::CContentManager*, io::IReadFile* file, const ContentKey& key) override {
    const std::string text = readAll(file);
    const size_t at = text.find("flags=");
    const u32 flags = at == std::string::npos ? 0 : static_cast<u32>(std::stoul(text.substr(at + 6)));
    if (type == ContentTypes::AtlasTexture && text.find("plain") == std::string::npos)
      return new CTestAtlasTexture(key, flags);
    return new CTestContent(type, key, flags, text);
  }
  bool save(content::CContentManager*, IContentObject*, io::IWriteFile*, void*) override { return false; }

private:
  ContentType type;
};

namespace detail {
// Made before the manager that uses them: a private folder mounted in a file system (so no
// working directory changes) and processors for fonts, sounds and atlas frames.
struct PreparedContentServices {
  TempDir dir;
  io::IFileSystem* files;
  content::CContentProcessorsManager* registry;
  PreparedContentServices()
      : files(io::createFileSystem(nullptr)),
        registry(new content::CContentProcessorsManager(nullptr, nullptr, files, nullptr)) {
    EXPECT_NE(files->addFileArchive(wide(dir.path())), nullptr);
    for (ContentType type : {ContentTypes::Font, ContentTypes::Sound, ContentTypes::AtlasTexture}) {
      CPreparedProcessor* processor = new CPreparedProcessor(type);
      registry->registerProcessor(processor);
      processor->drop();
    }
  }
  ~PreparedContentServices() {
    registry->drop();
    files->drop();
  }
  PreparedContentServices(const PreparedContentServices&) = delete;
  PreparedContentServices& operator=(const PreparedContentServices&) = delete;
};
}  // namespace detail

// The real manager over content prepared by the test as small files, recording every request.
class CRecordingContentManager : private detail::PreparedContentServices, public content::CContentManager {
public:
  struct Load {
    ContentType type;
    stringw path;  // as the caller gave it
    bool relative;
    stringw resolved;  // the path looked up
    bool found;
  };

  CRecordingContentManager() : CContentManager(nullptr, files, registry) {}

  // Writes the object's file and loads it once (unrecorded); the cached object, owned by the
  // cache (no reference for the caller).
  IContentObject* addObject(ContentType type, const stringw& path, u32 flags = ContentFlags::Shared) {
    std::string text = "flags=" + std::to_string(flags);
    if (type == ContentTypes::AtlasTexture) text += " plain";
    return prepare(type, path, text);
  }
  IAtlasTexture* addAtlasTexture(const stringw& path, u32 flags = ContentFlags::Shared) {
    return static_cast<IAtlasTexture*>(prepare(ContentTypes::AtlasTexture, path, "flags=" + std::to_string(flags)));
  }

  IContentObject* getContent(ContentType type, const stringw& path, bool relative) override {
    Load load{type, path, relative, stringw(), false};
    if (!path.empty()) load.resolved = relative ? getAbsolutePath(path) : path;
    IContentObject* result = CContentManager::getContent(type, path, relative);
    load.found = result != nullptr;
    loads.push_back(load);
    return result;
  }

  u32 getSearchPathDepth() const { return getSearchPathCount(); }
  const std::vector<Load>& getLoads() const { return loads; }
  void clearRecord() { loads.clear(); }

private:
  IContentObject* prepare(ContentType type, const stringw& path, const std::string& text) {
    const std::filesystem::path full = std::filesystem::path(dir.path()) / narrow(path);
    std::filesystem::create_directories(full.parent_path());
    EXPECT_TRUE(writeFileBytes(full.string(), text));
    if (IContentObject* loaded = CContentManager::getContent(type, path, false)) loaded->drop();
    return findCached(type, ContentKey(this, path));
  }

  std::vector<Load> loads;
};

}  // namespace quarl::test
