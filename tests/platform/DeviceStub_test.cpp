/*
 * Tests a CQuarlDeviceStub through TestDevice, a subclass that exposes its set-up steps, so each
 * test can build a device on a manual clock without the platform's own start-up. Handlers and
 * fakes append "name:type" strings to a shared Log, and deliveryOrder clears that log, sends one
 * render event and returns who saw it, so the order of entries is the order of delivery. Frame
 * tests move ManualTimeSource forward, tick the device's timer and then call runFrame, counting
 * the update steps and renders that come out. Creator tests install captureless lambdas into
 * DeviceFactories; these write into the global calls record and return FakeService objects, and
 * TearDown removes them again. The last test installs a platform hook to check how getDevice makes
 * and tracks the current device.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/Events.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/TaskScheduler.h"
#include "engine/core/Timer.h"
#include "engine/platform/CFileSystem.h"
#include "engine/platform/CreationParameters.h"
#include "engine/platform/CursorControl.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/OSServices.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/platform/VideoModeList.h"
#include "tests/platform/PlatformTestSupport.h"

namespace quarl {
namespace {

using Log = std::vector<std::string>;
using test::ManualTimeSource;

// Opens the base's set-up steps and fields to the tests, as the platform device uses them.
class TestDevice : public CQuarlDeviceStub {
public:
  // Only the argument order differs from the base constructor, which takes the parameters first
  // and the time source second.
  explicit TestDevice(ITimeSource* source, const SQuarlCreationParameters& parameters = SQuarlCreationParameters())
      : CQuarlDeviceStub(parameters, source) {}

  using CQuarlDeviceStub::createManagers;

  // Writes straight into the base's service fields, skipping the platform's own creation; the
  // device releases what it is given here when it is destroyed, which is why each recording
  // service logs its destructor.
  void setServices(io::IFileSystem* files, IOSServices* os, ICursorControl* cursor) {
    fileSystem = files;
    osServices = os;
    cursorControl = cursor;
  }
  // Copies the whole DeviceObject values, object, reference and handler together; createManagers
  // reads these fields, so drivers must be set before it runs.
  void setDrivers(const DeviceObject<video::IVideoDriver>& video, const DeviceObject<IAudioDriver>& audio) {
    videoDriver = video;
    audioDriver = audio;
  }
};

// Writes "name:type" for every event it is offered; a hook may act on the device meanwhile.
class RecordingHandler : public IEventHandler {
public:
  // The mask defaults to every category; a narrower mask makes dispatch pass this handler over for
  // events of other categories.
  RecordingHandler(std::string handlerName, Log* journal, u32 mask = EventCategory::All)
      : name(std::move(handlerName)), log(journal) {
    addEventMask(mask);
  }

  // Logs before running the hook, so a hook that dispatches again shows its inner entries after
  // this handler's own entry.
  bool onEvent(IEvent* event) override {
    log->push_back(name + ":" + std::to_string(event->getType()));
    if (hook) hook(event);
    return consume;
  }

  std::string name;
  Log* log;
  std::function<void(IEvent*)> hook;
  // True claims the event: the dispatch ends after this handler and dispatchEvent reports true.
  bool consume = false;
};

// Offers one render event (category system flow) and answers who saw it.
Log deliveryOrder(CQuarlDeviceStub& device, Log& log) {
  // Cleared first so the returned copy holds only this event's deliveries.
  log.clear();
  IEvent* event = new CEventSystemFlowRender();
  // Handlers are walked from the lowest priority value to the highest, as the expectations below
  // show (-1 before 0 before 1).
  device.dispatchEvent(SendMode::SelfThenChildren, event);
  // Releases the reference taken by new.
  event->drop();
  return log;
}

class DeviceStubTest : public testing::Test {
protected:
  // Each test gets a fresh device on the fixture's clock; the destructor drops its one reference.
  DeviceStubTest() : device(new TestDevice(&clock)) {}
  ~DeviceStubTest() override { device->drop(); }

  ManualTimeSource clock;
  TestDevice* device;
  Log log;
};

TEST(CreationParameters, DefaultsAndCopies) {
  SQuarlCreationParameters defaults;
  EXPECT_EQ(defaults.driverType, 0u);
  EXPECT_EQ(defaults.windowWidth, 800u);
  EXPECT_EQ(defaults.windowHeight, 600u);
  EXPECT_EQ(defaults.bits, 16u);
  EXPECT_EQ(defaults.zBufferBits, 16);
  const bool flags[] = {defaults.fullscreen,     defaults.resizable,  defaults.stencilBuffer,
                        defaults.vsync,          defaults.spareFlag1, defaults.spareFlag3,
                        defaults.useDesktopSize, defaults.spareFlag4, defaults.spareFlag5,
                        defaults.highPrecisionFPU};
  for (bool flag : flags) EXPECT_FALSE(flag);
  // The only flag that defaults to true.
  EXPECT_TRUE(defaults.spareFlag2);
  EXPECT_EQ(defaults.antiAlias, 0);
  EXPECT_EQ(defaults.windowHandle, nullptr);
  EXPECT_EQ(defaults.audioDriverType, 0u);
  EXPECT_EQ(defaults.audioThread, 0u);
  EXPECT_STREQ(defaults.version, "0.9.5");

  SQuarlCreationParameters changed;
  changed.driverType = 3;
  changed.windowWidth = 1366;
  changed.spareFlag2 = false;
  changed.audioDriverType = 1;
  changed.audioThread = 1;
  // The copy carries the changed fields and keeps the default version text.
  SQuarlCreationParameters copy(changed);
  EXPECT_EQ(copy.driverType, 3u);
  EXPECT_EQ(copy.windowWidth, 1366u);
  EXPECT_FALSE(copy.spareFlag2);
  EXPECT_STREQ(copy.version, "0.9.5");
  // Picks the two audio fields out of the full parameter set.
  const SAudioDriverParameters audio = copy.getAudioParameters();
  EXPECT_EQ(audio.audioDriverType, 1u);
  EXPECT_EQ(audio.audioThread, 1u);
}

TEST_F(DeviceStubTest, FreshDeviceHasTheThreeDefaultSettingsAndStepValues) {
  CPropertyCollection* settings = device->getSettings();
  ASSERT_EQ(settings->getCount(), 3u);
  EXPECT_TRUE(settings->getStringW("PublisherName") == stringw(u"Quarl"));
  EXPECT_TRUE(settings->getStringW("TitleName") == stringw(u"Quarl Title"));
  EXPECT_TRUE(settings->getStringW("TitleCaption") == stringw(u"Quarl Title"));

  EXPECT_EQ(device->getMinimumUpdateStep(), 5u);
  EXPECT_EQ(device->getFixedUpdateStep(), 15u);
  // Zero is raised to 1 for both step values; the larger values set next are kept as given.
  device->setMinimumUpdateStep(0);
  device->setFixedUpdateStep(0);
  EXPECT_EQ(device->getMinimumUpdateStep(), 1u);
  EXPECT_EQ(device->getFixedUpdateStep(), 1u);
  device->setMinimumUpdateStep(15);
  device->setFixedUpdateStep(1000);
  EXPECT_EQ(device->getMinimumUpdateStep(), 15u);
  EXPECT_EQ(device->getFixedUpdateStep(), 1000u);
}

TEST(DeviceStub, LogsTheVersionWhenMadeAndTheCloseRequest) {
  struct LoggedLine {
    s32 level;
    std::u16string text;
  };
  std::vector<LoggedLine> lines;
  // The context pointer is the local lines vector, cast back inside the captureless lambda.
  CLogger::setObserver(
      [](void* context, s32 level, const stringw& text) {
        static_cast<std::vector<LoggedLine>*>(context)->push_back({level, std::u16string(text.c_str(), text.size())});
      },
      &lines);
  ManualTimeSource clock;
  SQuarlCreationParameters parameters;
  parameters.fullscreen = true;
  TestDevice* device = new TestDevice(&clock, parameters);
  device->closeDevice();
  EXPECT_TRUE(device->isFullscreen());
  device->drop();
  // Removed before lines goes out of scope, so later log output cannot write through a pointer to
  // it.
  CLogger::setObserver(nullptr, nullptr);

  // Exactly two lines: one from construction and one from closeDevice; the drop logs nothing.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, ELL_INFORMATION);
  EXPECT_EQ(lines[0].text, u"Quarl Game Engine version 0.9.5");
  EXPECT_EQ(lines[1].level, ELL_INFORMATION);
  EXPECT_EQ(lines[1].text, u"closeDevice() was called");
}

TEST_F(DeviceStubTest, HandlersAreOrderedByTheHeapSortAfterEveryInsertion) {
  struct Case {
    std::vector<std::pair<const char*, s32>> inserts;
    Log expected;
  };
  // Equal priorities come out in whatever order the unstable sort leaves them.
  const Case cases[] = {
      {{{"A", 1}, {"B", -1}, {"C", 1}}, {"B:20", "C:20", "A:20"}},
      {{{"A", 0}, {"B", 0}}, {"B:20", "A:20"}},
      {{{"A", 0}, {"B", 0}, {"C", 0}}, {"A:20", "C:20", "B:20"}},
      {{{"A", 3}, {"B", 1}, {"C", 2}, {"D", 0}, {"E", -7}}, {"E:20", "D:20", "B:20", "C:20", "A:20"}},
  };
  // The device re-sorts after each insertion. In the first case A(1), B(-1), C(1) come out B, C,
  // A: B goes first for its lower value, and the sort leaves the equal A and C in that order.
  for (const Case& c : cases) {
    // Labels any failure with the case's first expected entry.
    SCOPED_TRACE(c.expected.front());
    // A fresh device for each case, so handlers from earlier cases do not pile up.
    TestDevice* fresh = new TestDevice(&clock);
    std::vector<RecordingHandler*> handlers;
    for (const auto& insert : c.inserts) {
      handlers.push_back(new RecordingHandler(insert.first, &log));
      EXPECT_TRUE(fresh->addEventHandler(handlers.back(), insert.second));
    }
    EXPECT_EQ(deliveryOrder(*fresh, log), c.expected);
    fresh->drop();
    // The test's own reference to each handler is dropped only after the device is gone.
    for (RecordingHandler* handler : handlers) handler->drop();
  }
}

TEST_F(DeviceStubTest, NullAndDuplicateHandlersAreRefusedAndRemovalKeepsTheOrder) {
  RecordingHandler a("A", &log), b("B", &log), c("C", &log);
  // A null handler is refused outright.
  EXPECT_FALSE(device->addEventHandler(nullptr, 0));
  EXPECT_TRUE(device->addEventHandler(&a, 5));
  EXPECT_TRUE(device->addEventHandler(&b, 0));
  EXPECT_TRUE(device->addEventHandler(&c, 7));
  // Already present: refused, and its old priority stays.
  EXPECT_FALSE(device->addEventHandler(&a, -10));
  // Sorted by the kept priorities: B at 0, A at 5, C at 7.
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"B:20", "A:20", "C:20"}));

  device->removeEventHandler(&a);
  // A second removal of a handler that is no longer registered is simply ignored.
  device->removeEventHandler(&a);
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"B:20", "C:20"}));
  // The handler is not touched: it can come back with a new priority.
  EXPECT_TRUE(device->addEventHandler(&a, -10));
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"A:20", "B:20", "C:20"}));
}

TEST_F(DeviceStubTest, MasksFilterAndTheFirstConsumerEndsTheWalk) {
  RecordingHandler keys("keys", &log, EventCategory::KeyInput);
  RecordingHandler flow("flow", &log, EventCategory::SystemFlow | EventCategory::KeyInput);
  RecordingHandler all("all", &log);
  device->addEventHandler(&keys, 0);
  device->addEventHandler(&flow, 1);
  device->addEventHandler(&all, 2);

  // keys only takes key input, so the render event skips it; flow and all get it in priority
  // order.
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"flow:20", "all:20"}));

  // The key-down event logs as type 37, against 20 for the render event.
  IEvent* key = new CEventKeyInputDown(u'a', 'A', false, false, false);
  flow.consume = true;
  log.clear();
  // flow consumes, so all is never reached and the dispatch reports true.
  EXPECT_TRUE(device->dispatchEvent(SendMode::SelfThenChildren, key));
  EXPECT_EQ(log, (Log{"keys:37", "flow:37"}));

  // Sending through the device itself: its own onEvent declines, then the handlers.
  flow.consume = false;
  log.clear();
  // The device's own onEvent logs nothing and claims nothing, and none of the handlers consume, so
  // sendEvent answers false.
  EXPECT_FALSE(device->sendEvent(SendMode::SelfThenChildren, key));
  EXPECT_EQ(log, (Log{"keys:37", "flow:37", "all:37"}));
  key->drop();
}

TEST_F(DeviceStubTest, HandlersRemovedDuringADispatchAreSkippedAndAddedOnesWaitForTheNextEvent) {
  RecordingHandler a("A", &log), b("B", &log), c("C", &log), early("early", &log), late("late", &log);
  device->addEventHandler(&a, 0);
  device->addEventHandler(&b, 1);
  device->addEventHandler(&c, 2);
  // Runs inside the first walk, while A is being served.
  a.hook = [&](IEvent*) {
    device->removeEventHandler(&a);
    device->removeEventHandler(&c);
    device->addEventHandler(&early, -5);
    device->addEventHandler(&late, 5);
  };
  // A removed itself and C; B, still registered, runs; the new handlers wait.
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"A:20", "B:20"}));
  // The second event sees the new set: early at -5, B at 1, late at 5; A and C are gone.
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"early:20", "B:20", "late:20"}));
}

TEST_F(DeviceStubTest, ADispatchStartedFromAHandlerLeavesTheOuterWalkIntact) {
  RecordingHandler a("A", &log), b("B", &log), c("C", &log), d("D", &log);
  device->addEventHandler(&a, 0);
  device->addEventHandler(&b, 1);
  device->addEventHandler(&c, 2);
  a.hook = [&](IEvent* event) {
    // Reacting only to the render event keeps the nested update from starting yet another
    // dispatch.
    if (event->getType() != EventTypeId::CEventSystemFlowRender) return;
    // The inner walk sees four handlers, the outer one still three.
    device->addEventHandler(&d, -1);
    // The update event logs as type 19; its step is 15.
    IEvent* inner = new CEventSystemFlowUpdate(15);
    device->dispatchEvent(SendMode::SelfThenChildren, inner);
    inner->drop();
  };
  b.hook = [&](IEvent* event) {
    // B removes C during the inner walk, so C is skipped by both the inner and the outer walk.
    if (event->getType() == EventTypeId::CEventSystemFlowUpdate) device->removeEventHandler(&c);
  };
  // Trace: outer A:20 starts the inner walk over D, A, B (C just removed); back outside, B:20 runs
  // and C is skipped.
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"A:20", "D:19", "A:19", "B:19", "B:20"}));
  // With the hook cleared, the next walk is plain; D at -1 now comes first.
  a.hook = nullptr;
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"D:20", "A:20", "B:20"}));
}

// Update steps and renders that reach a handler.
struct FrameRecorder : public IEventHandler {
  // Only system-flow events reach the recorder.
  FrameRecorder() { addEventMask(EventCategory::SystemFlow); }
  bool onEvent(IEvent* event) override {
    if (event->getType() == EventTypeId::CEventSystemFlowUpdate)
      updates.push_back(static_cast<CEventSystemFlowUpdate*>(event)->getStep());
    if (event->getType() == EventTypeId::CEventSystemFlowRender) ++renders;
    return false;
  }
  std::vector<u32> updates;
  u32 renders = 0;
};

TEST_F(DeviceStubTest, FrameStepSendsUpdatesForTheElapsedTimeThenARender) {
  struct Case {
    const char* name;
    u32 minStep, fixedStep, maxLag, elapsed;
    bool update, render;
    std::vector<u32> updates;
    u32 renders;
    // The device's timer counts from the device's creation, so with 50 ms elapsed and three 15 ms
    // steps lastUpdateTime is 45 and behind is 5.
    u32 behind;  // now - lastUpdateTime afterwards
  };
  // The lag-cap case: 500 ms is capped at 200, which gives 13 steps of 15 (195 ms) and leaves 5
  // behind.
  const std::vector<u32> fifteens13(13, 15);
  // When the fixed step is larger than the time to cover, the whole span goes as one update: 500
  // ms capped to 200 with a 1000 ms fixed step gives a single step of 200. Spans below the minimum
  // step give no update and no render unless a render is asked.
  const Case cases[] = {
      {"lag capped to one update", 15, 1000, 200, 500, true, false, {200}, 1, 0},
      {"catch-up in fixed steps", 5, 15, 200, 50, true, false, {15, 15, 15}, 1, 5},
      {"catch-up ending exactly on a step", 5, 15, 200, 45, true, false, {15, 15, 15}, 1, 0},
      {"catch-up one short of a further step", 5, 15, 200, 44, true, false, {15, 15}, 1, 14},
      {"catch-up after the lag cap", 5, 15, 200, 500, true, false, fifteens13, 1, 5},
      {"one step just above the fixed step", 5, 15, 200, 16, true, false, {15}, 1, 1},
      {"exactly the fixed step", 5, 15, 200, 15, true, false, {15}, 1, 0},
      {"exactly the minimum step", 15, 1000, 200, 15, true, false, {15}, 1, 0},
      {"below the minimum step", 15, 1000, 200, 14, true, false, {}, 0, 14},
      {"too early, no render asked", 5, 15, 200, 3, true, false, {}, 0, 3},
      {"too early, render asked", 5, 15, 200, 3, true, true, {}, 1, 3},
      {"render only", 5, 15, 200, 50, false, true, {}, 1, 50},
      {"nothing asked", 5, 15, 200, 50, false, false, {}, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ManualTimeSource source;
    source.now = 1000;
    TestDevice* fresh = new TestDevice(&source);
    // The managers are made before frames run, in the same order the platform device uses.
    fresh->createManagers();
    FrameRecorder recorder;
    fresh->addEventHandler(&recorder, 0);

    source.now += c.elapsed;
    // The tick makes the timer take the source's new time; runFrame works from the ticked value.
    fresh->getTimer()->tick();
    fresh->runFrame(c.update, c.render, c.minStep, c.fixedStep, c.maxLag);

    EXPECT_EQ(recorder.updates, c.updates);
    EXPECT_EQ(recorder.renders, c.renders);
    EXPECT_EQ(c.elapsed - fresh->getLastUpdateTime(), c.behind);
    fresh->drop();
  }
}

TEST_F(DeviceStubTest, TheClockStandsStillWhileNoUpdateIsAsked) {
  clock.now = 100;
  device->getTimer()->tick();
  device->createManagers();
  FrameRecorder recorder;
  device->addEventHandler(&recorder, 0);
  // Timer time, not the source's, which starts at 100.
  const u32 start = device->getTimer()->getTime();

  clock.now += 20;
  device->getTimer()->tick();
  // 20 ms gives one 15 ms step and leaves 5 ms behind.
  device->runFrame(true, false, 5, 15, 200);
  EXPECT_EQ(recorder.updates, (std::vector<u32>{15}));

  // Render-only and empty steps stop the clock; 10 s pass outside it.
  device->runFrame(false, true, 5, 15, 200);
  // A render-only frame stops the timer.
  EXPECT_TRUE(device->getTimer()->isStopped());
  clock.now += 5000;
  device->getTimer()->tick();
  device->runFrame(false, false, 5, 15, 200);
  clock.now += 5000;
  device->getTimer()->tick();
  // Ten seconds passed on the source, yet the stopped timer still reads 20 ms past the start.
  EXPECT_EQ(device->getTimer()->getTime(), start + 20);

  // Updating again restarts it where it stood: the 5 ms left over from before, no more.
  device->runFrame(true, false, 5, 15, 200);
  EXPECT_FALSE(device->getTimer()->isStopped());
  // On restart the 5 ms left over is below the 15 ms fixed step but reaches the 5 ms minimum, so
  // it goes out as one step of 5.
  EXPECT_EQ(recorder.updates, (std::vector<u32>{15, 5}));
  // Three renders: the first update frame, the render-only frame and this update frame; the frame
  // that asks for nothing renders none.
  EXPECT_EQ(recorder.renders, 3u);
}

class CountingCursor : public ICursorControl {
public:
  void updatePosition() override { ++updates; }
  u32 updates = 0;
};

TEST_F(DeviceStubTest, EachStepRereadsThePointerOnce) {
  CountingCursor* cursor = new CountingCursor();
  // The extra reference keeps the cursor alive after the device releases the one it was given, so
  // the count can still be read.
  cursor->grab();
  device->setServices(nullptr, nullptr, cursor);
  device->createManagers();
  clock.now += 50;
  device->getTimer()->tick();
  device->runFrame(true, false, 5, 15, 200);
  device->runFrame(false, true, 5, 15, 200);
  device->runFrame(false, false, 5, 15, 200);
  // Three runFrame calls, two rereads: not every call rereads the pointer.
  EXPECT_EQ(cursor->updates, 2u);
  cursor->drop();
}

TEST(DeviceStub, GammaRampFollowsGammaBrightnessAndContrast) {
  struct Case {
    const char* name;
    f32 gamma, brightness, contrast;
    std::vector<std::pair<u32, u16>> entries;
  };
  const Case cases[] = {
      // Gamma 1 spreads 0..255 evenly over 0..65535.
      {"linear", 1.0f, 0.0f, 0.0f, {{0, 0}, {1, 257}, {128, 32896}, {255, 65535}}},
      // Brightness adds 16383 per unit, clamped at both ends.
      {"brighter", 1.0f, 1.0f, 0.0f, {{0, 16383}, {100, 42083}, {192, 65535}, {255, 65535}}},
      {"darker", 1.0f, -1.0f, 0.0f, {{0, 0}, {63, 0}, {64, 65}, {255, 49152}}},
      // Full contrast reaches white at 127.5.
      {"contrast", 1.0f, 0.0f, 1.0f, {{0, 0}, {51, 26214}, {127, 65278}, {128, 65535}, {255, 65535}}},
      // Gamma 2 is a square root.
      {"gamma 2", 2.0f, 0.0f, 0.0f, {{0, 0}, {255, 65535}}},
      // No gamma: every entry, 0 included, is white.
      {"gamma 0", 0.0f, 0.0f, 0.0f, {{0, 65535}, {1, 65535}, {255, 65535}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u16 ramp[256];
    // Static, so no device is needed to build a ramp.
    CQuarlDeviceStub::calculateGammaRamp(ramp, c.gamma, c.brightness, c.contrast);
    // The message names the failing entry's index.
    for (const auto& entry : c.entries) EXPECT_EQ(ramp[entry.first], entry.second) << "entry " << entry.first;
  }
  u16 ramp[256];
  CQuarlDeviceStub::calculateGammaRamp(ramp, 2.0f, 0.0f, 0.0f);
  // sqrt(64 / 255) x 65535 = 32832.5...
  EXPECT_NEAR(ramp[64], 32832, 1);
  // With gamma 2 the ramp rises strictly over all 256 entries.
  for (u32 i = 1; i < 256; ++i) EXPECT_GT(ramp[i], ramp[i - 1]);
}

TEST(DeviceStub, GammaIsReadBackFromARamp) {
  u16 ramp[256];
  for (f32 gamma : {0.5f, 1.0f, 1.8f, 2.2f}) {
    CQuarlDeviceStub::calculateGammaRamp(ramp, gamma, 0.0f, 0.0f);
    // The read-back compares entry i with i/256, the ramp was made with i/255.
    EXPECT_NEAR(CQuarlDeviceStub::gammaFromRamp(ramp), gamma, gamma * 0.02f);
  }
  // Entries at 0 or 65535 say nothing: such ramps read as 1.
  for (u16 fill : {u16(0), u16(65535)}) {
    // A ramp made only of 0 or only of 65535.
    for (u16& entry : ramp) entry = fill;
    EXPECT_EQ(CQuarlDeviceStub::gammaFromRamp(ramp), 1.0f);
  }
}

TEST_F(DeviceStubTest, WithoutCreatorsTheManagersStayNull) {
  // With no creators installed, createManagers leaves each manager null.
  device->createManagers();
  EXPECT_EQ(device->getProfileManager(), nullptr);
  EXPECT_EQ(device->getProcessorsManager(), nullptr);
  EXPECT_EQ(device->getSoundManager(), nullptr);
  EXPECT_EQ(device->createContentManager(), nullptr);
  EXPECT_EQ(device->createSceneManager(), nullptr);
  // No creator for type 0, so an empty DeviceObject comes back.
  EXPECT_EQ(DeviceFactories::createVideoDriver(0, SQuarlCreationParameters(), nullptr).get(), nullptr);
  // No managers were made, so no handler is registered to see the event.
  EXPECT_EQ(deliveryOrder(*device, log), Log{});

  // The task scheduler is made even without creators, and the caller holds its one reference.
  core::CTaskScheduler* scheduler = device->createTaskScheduler();
  ASSERT_NE(scheduler, nullptr);
  EXPECT_EQ(scheduler->getReferenceCount(), 1);
  scheduler->drop();
}

// Stands in for every object of the subsystems above the platform: it records its events and
// its destruction.
class FakeService : public IEventHandler {
public:
  FakeService(std::string serviceName, Log* journal) : name(std::move(serviceName)), log(journal) {
    // Takes every category, so any fake registered as a handler logs every event offered to it.
    addEventMask(EventCategory::All);
  }
  ~FakeService() override {
    // Runs before the log entry, so anything the hook logs appears ahead of "~name".
    if (onDestroy) onDestroy();
    log->push_back("~" + name);
  }
  bool onEvent(IEvent* event) override {
    log->push_back(name + ":" + std::to_string(event->getType()));
    return false;
  }
  std::string name;
  Log* log;
  std::function<void()> onDestroy;
};

class RecordingFileSystem : public io::CFileSystem {
public:
  RecordingFileSystem(IQuarlDevice* owner, Log* journal) : io::CFileSystem(owner), log(journal) {}
  // Logged so the device's release order can be checked.
  ~RecordingFileSystem() override { log->push_back("~fileSystem"); }
  Log* log;
};

class RecordingOSServices : public IOSServices {
public:
  explicit RecordingOSServices(Log* journal) : log(journal) {}
  ~RecordingOSServices() override { log->push_back("~osServices"); }
  Log* log;
};

class RecordingCursor : public ICursorControl {
public:
  explicit RecordingCursor(Log* journal) : log(journal) {}
  ~RecordingCursor() override { log->push_back("~cursorControl"); }
  void updatePosition() override {}
  Log* log;
};

// What the installed creators were given, and where they write.
struct CreatorCalls {
  Log* log = nullptr;
  std::vector<std::vector<const void*>> profile, processors, sound, content;
  std::vector<u32> videoTypes;
  FakeService* made[8] = {};
};
// The creator lambdas capture nothing, so they reach the log and the records through this global;
// SetUp resets it for each test.
CreatorCalls calls;

// The device only passes the typed pointers along and never looks through them, so a fake may
// travel as the class it stands in for.
template <typename T>
DeviceObject<T> fakeObject(const char* name) {
  // One fake serves as the object, its reference and its handler, so dropping the reference
  // destroys it and event delivery reaches it.
  FakeService* service = new FakeService(name, calls.log);
  DeviceObject<T> made;
  made.object = reinterpret_cast<T*>(service);
  made.reference = service;
  made.handler = service;
  return made;
}

FakeService* fakeOf(const void* object) { return static_cast<FakeService*>(const_cast<void*>(object)); }

class DeviceCreatorsTest : public DeviceStubTest {
protected:
  void SetUp() override {
    // Cleared so records from an earlier test do not carry over.
    calls = CreatorCalls();
    calls.log = &log;
    // Installed for driver type 3 only; the type the creator receives is recorded.
    DeviceFactories::installVideoDriver(3, [](const SQuarlCreationParameters& parameters, io::IFileSystem*) {
      calls.videoTypes.push_back(parameters.driverType);
      return fakeObject<video::IVideoDriver>("video");
    });
    DeviceFactories::installAudioDriver(1, [](const SAudioDriverParameters&, io::IFileSystem*, CSoundLoaderRegistry*) {
      return fakeObject<IAudioDriver>("audio");
    });
    DeviceFactories::installProfileManager([](io::IFileSystem* files, CPropertyCollection* settings) {
      calls.profile.push_back({files, settings});
      return fakeObject<content::CProfileManager>("profiles");
    });
    DeviceFactories::installProcessorsManager(
        [](video::IVideoDriver* video, IAudioDriver* audio, io::IFileSystem* files, scene::CNodeFactory* nodes) {
          calls.processors.push_back({video, audio, files, nodes});
          return fakeObject<content::CContentProcessorsManager>("processors");
        });
    DeviceFactories::installSoundManager([](IAudioDriver* audio) {
      calls.sound.push_back({audio});
      return fakeObject<CSoundManager>("sound");
    });
    DeviceFactories::installContentManager(
        [](video::IVideoDriver* video, io::IFileSystem* files, content::CContentProcessorsManager* processors) {
          calls.content.push_back({video, files, processors});
          // The content manager comes back as a bare pointer, not a DeviceObject; the caller holds
          // its one reference.
          return reinterpret_cast<content::CContentManager*>(new FakeService("content", calls.log));
        });
  }

  // Installing nullptr removes each creator, so later tests find none.
  void TearDown() override {
    DeviceFactories::installVideoDriver(3, nullptr);
    DeviceFactories::installAudioDriver(1, nullptr);
    DeviceFactories::installProfileManager(nullptr);
    DeviceFactories::installProcessorsManager(nullptr);
    DeviceFactories::installSoundManager(nullptr);
    DeviceFactories::installContentManager(nullptr);
  }

  // The platform device's order: services, drivers, then the managers.
  void buildDevice() {
    // The file system takes the device as its owner.
    files = new RecordingFileSystem(device, &log);
    device->setServices(files, new RecordingOSServices(&log), new RecordingCursor(&log));
    SQuarlCreationParameters parameters;
    parameters.driverType = 3;
    parameters.audioDriverType = 1;
    device->setDrivers(DeviceFactories::createVideoDriver(3, parameters, files),
                       DeviceFactories::createAudioDriver(parameters.getAudioParameters(), files, nullptr));
    // Made last, because the managers are built from the services and drivers set just before.
    device->createManagers();
  }

  RecordingFileSystem* files = nullptr;
};

TEST_F(DeviceCreatorsTest, InstalledCreatorsMakeTheManagersFromTheDevicesServices) {
  EXPECT_TRUE(DeviceFactories::hasVideoDriver(3));
  EXPECT_FALSE(DeviceFactories::hasVideoDriver(1));
  // A type equal to kMaxDriverTypes is out of range, so the install is refused.
  EXPECT_FALSE(DeviceFactories::installVideoDriver(DeviceFactories::kMaxDriverTypes, nullptr));
  // No audio creator is installed for type 0.
  EXPECT_EQ(DeviceFactories::createAudioDriver(SAudioDriverParameters{0, 0}, nullptr, nullptr).get(), nullptr);

  buildDevice();
  const void* video = device->getVideoDriver();
  const void* audio = device->getAudioDriver();
  const void* processors = device->getProcessorsManager();
  // Cast to the interface first, so the address matches the one the creators received.
  const void* fileSystem = static_cast<io::IFileSystem*>(files);
  ASSERT_NE(video, nullptr);
  ASSERT_NE(audio, nullptr);
  ASSERT_NE(processors, nullptr);
  ASSERT_NE(device->getProfileManager(), nullptr);
  ASSERT_NE(device->getSoundManager(), nullptr);
  EXPECT_EQ(calls.videoTypes, (std::vector<u32>{3}));

  using Args = std::vector<std::vector<const void*>>;
  EXPECT_EQ(calls.profile, (Args{{fileSystem, device->getSettings()}}));
  // The node factory comes from EngineServices, not from the device.
  EXPECT_EQ(calls.processors, (Args{{video, audio, fileSystem, EngineServices::get()->getNodeFactory()}}));
  EXPECT_EQ(calls.sound, (Args{{audio}}));

  content::CContentManager* content = device->createContentManager();
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(calls.content, (Args{{video, fileSystem, processors}}));
  FakeService* contentFake = fakeOf(content);
  // One reference, which the caller owns; dropping it destroys the fake and logs "~content".
  EXPECT_EQ(contentFake->getReferenceCount(), 1);
  contentFake->drop();

  // The processors see events before everyone (-1), the sound manager after priority 0 (1).
  RecordingHandler controller("controller", &log);
  device->addEventHandler(&controller, 0);
  // Processors at -1, controller at 0, sound at 1.
  EXPECT_EQ(deliveryOrder(*device, log), (Log{"processors:20", "controller:20", "sound:20"}));
}

TEST_F(DeviceCreatorsTest, DestructionUnhooksTheHandlersThenReleasesInItsOrder) {
  buildDevice();
  RecordingHandler controller("controller", &log);
  device->addEventHandler(&controller, 0);

  // An event sent while the audio driver goes finds no handler any more.
  bool handledDuringRelease = true;
  // Kept because the device pointer is replaced before the hook's result is checked.
  CQuarlDeviceStub* dying = device;
  // Runs inside the audio fake's destructor while the device is being torn down.
  fakeOf(device->getAudioDriver())->onDestroy = [&] {
    IEvent* event = new CEventSystemFlowRender();
    handledDuringRelease = dying->sendEvent(SendMode::SelfThenChildren, event);
    event->drop();
  };
  // Someone else still holds the video driver: it outlives the device.
  FakeService* video = fakeOf(device->getVideoDriver());
  video->grab();

  log.clear();
  device->drop();
  // The fixture's destructor needs a live device to drop.
  device = new TestDevice(&clock);
  EXPECT_FALSE(handledDuringRelease);
  // The handlers were unhooked before any release, so the event sent from the audio destructor
  // found none and came back false.
  EXPECT_EQ(log, (Log{"~audio", "~profiles", "~sound", "~processors", "~fileSystem", "~osServices", "~cursorControl"}));

  log.clear();
  // The last reference goes, and the video fake is destroyed only now.
  video->drop();
  EXPECT_EQ(log, (Log{"~video"}));
}

// Made by getDevice through the installed platform hook.
CQuarlDeviceStub* hookDevice = nullptr;
// Starts non-null, so the later null check passes only if the hook ran and stored getDevice's
// answer.
CQuarlDeviceStub* seenDuringCreation = reinterpret_cast<CQuarlDeviceStub*>(1);
ManualTimeSource hookClock;

TEST(DeviceSingleton, GetDeviceUsesTheCurrentDeviceOrThePlatformHook) {
  // No hook and no current device: nothing is made.
  EXPECT_EQ(getDevice(), nullptr);
  // Without a device the creation parameters still answer with their defaults.
  EXPECT_STREQ(getDeviceCreationParameters().version, "0.9.5");

  DeviceFactories::installPlatformDevice([](const SQuarlCreationParameters& parameters) -> CQuarlDeviceStub* {
    // Asking for the device while it is being made must not make another.
    seenDuringCreation = getDevice();
    SQuarlCreationParameters own(parameters);
    own.windowWidth = 1024;
    hookDevice = new TestDevice(&hookClock, own);
    // Made current before it is returned.
    setDevice(hookDevice);
    return hookDevice;
  });
  CQuarlDeviceStub* made = getDevice();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made, hookDevice);
  EXPECT_EQ(seenDuringCreation, nullptr);
  EXPECT_EQ(getDevice(), made);
  // The parameters are the hook's own copy: its width and the default height.
  EXPECT_EQ(getDeviceCreationParameters().windowWidth, 1024u);
  EXPECT_EQ(getDeviceCreationParameters().windowHeight, 600u);

  // The destructor clears the current device only when it is that device.
  TestDevice* other = new TestDevice(&hookClock);
  // Dropping a device that is not current leaves the current one in place.
  other->drop();
  EXPECT_EQ(getDevice(), made);
  // Removed before the drop, so the getDevice that follows cannot make a new device.
  DeviceFactories::installPlatformDevice(nullptr);
  made->drop();
  EXPECT_EQ(getDevice(), nullptr);
}

}  // namespace
}  // namespace quarl
