// Helpers shared by the scene tests: names, a fixed-length animator, a node event queue that
// keeps instead of delivering, and reading or writing one animator element.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/TaskScheduler.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeEventQueue.h"
#include "engine/scene/SceneManager.h"

namespace quarl::scene::scenetest {

inline NameId id(const char* text) { return NameId(stringc(text)); }
inline std::string nameOf(NameId name) { return name.getName().c_str(); }
inline std::string nameOf(const CBaseNode* node) { return node ? nameOf(node->getName()) : "-"; }

// Runs for a fixed span of scheduler time, then reports finishing.
class StubAnimator : public CBaseAnimator {
public:
  explicit StubAnimator(u32 durationMs) : duration(durationMs) { interval = 0; }
  void apply(f32, bool) override {}
  f32 getElapsedTime() const override { return static_cast<f32>(elapsed); }
  s32 getDuration() const override { return static_cast<s32>(duration); }
  void readXml(io::IXMLReader*, IContentManager*, const stringw&) override {}
  void writeXml(io::IXMLWriter*, const stringw&) const override {}
  CBaseAnimator* clone() const override { return new StubAnimator(duration); }
  bool run(u32 elapsedMs) override {
    elapsed += elapsedMs;
    if (elapsed < duration) return true;
    finish(0, false);
    return false;
  }

private:
  u32 duration;
  u32 elapsed = 0;
};

// Keeps what the scene manager's queue would keep (a reference to target and event); delivers
// nothing. log holds "type:target" of every entry as it was queued.
class FakeQueue : public INodeEventQueue {
public:
  struct Entry {
    IEventHandler* target;
    u32 mode;
    IEvent* event;
  };
  ~FakeQueue() { clear(); }
  void queueNodeEvent(IEventHandler* target, u32 mode, IEvent* event) override {
    target->grab();
    event->grab();
    entries.push_back({target, mode, event});
    log.push_back(std::to_string(event->getType()) + ":" + nameOf(dynamic_cast<CBaseNode*>(target)));
  }
  void clear() {
    for (const Entry& entry : entries) {
      entry.event->drop();
      entry.target->drop();
    }
    entries.clear();
    log.clear();
  }
  // "type:target" of every entry, with ":modeN" added unless it bubbles (a control's usual mode).
  std::vector<std::string> describe() const {
    std::vector<std::string> out;
    for (const Entry& entry : entries) {
      std::string text = std::to_string(entry.event->getType()) + ":" + nameOf(dynamic_cast<CBaseNode*>(entry.target));
      if (entry.mode != SendMode::SelfThenParents) text += ":mode" + std::to_string(entry.mode);
      out.push_back(text);
    }
    return out;
  }
  std::vector<Entry> entries;
  std::vector<std::string> log;
};

// A scene manager and a scheduler for one test: node events queued through the manager land in
// queue, and states of scenes run on scheduler. Nodes in owned are dropped after the test.
class SceneFixture : public ::testing::Test {
protected:
  void SetUp() override {
    current = this;
    scheduler = new core::CTaskScheduler();
    manager = new CSceneManager(nullptr, nullptr, nullptr);
    previousQueue = setEventQueueOfManager(&queueOf);
    previousScheduler = setSchedulerOfScene(&schedulerOf);
  }

  void TearDown() override {
    queue.clear();
    for (CBaseNode* node : owned) node->drop();
    owned.clear();
    manager->drop();
    scheduler->drop();
    setEventQueueOfManager(previousQueue);
    setSchedulerOfScene(previousScheduler);
    current = nullptr;
  }

  static INodeEventQueue* queueOf(CSceneManager*) { return &current->queue; }
  static core::ITaskScheduler* schedulerOf(CSceneNode*) { return current->scheduler; }

  inline static SceneFixture* current = nullptr;
  FakeQueue queue;
  core::CTaskScheduler* scheduler = nullptr;
  CSceneManager* manager = nullptr;
  std::vector<CBaseNode*> owned;
  EventQueueOfManager previousQueue = nullptr;
  SchedulerOfScene previousScheduler = nullptr;
};

// A reader over a copy of the text, standing on its first element.
inline RefHolder<io::IXMLReader> readerOnFirstElement(const std::string& xml) {
  u8* copy = new u8[xml.size()];
  std::memcpy(copy, xml.data(), xml.size());
  io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(xml.size()), stringw(u"a.xml"), true);
  RefHolder<io::IXMLReader> reader(io::createXMLReader(file));
  file->drop();
  while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT) {
  }
  return reader;
}

// What the animator writes as one element, as ASCII with "\r\n" kept.
inline std::string written(const CBaseAnimator& animator, const char16_t* element) {
  io::CVirtualFile* file = new io::CVirtualFile(stringw(u"out.xml"), 256);
  io::IXMLWriter* writer = io::createXMLWriter(file);
  animator.writeXml(writer, stringw(element));
  writer->drop();
  const s32 size = file->getSize();
  std::vector<u8> bytes(static_cast<size_t>(size));
  file->seek(0);
  file->read(bytes.data(), size);
  file->drop();
  std::string text;
  for (s32 i = 0; i + 1 < size; i += 2) text += static_cast<char>(bytes[static_cast<size_t>(i)]);
  return text;
}

}  // namespace quarl::scene::scenetest
