// The window on a real X server: its state, the key table and the pairing of key-downs with
// their text (through SDL's own queue), and real keyboard and mouse input sent with xdotool.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Utf.h"
#include "engine/platform/os/Error.h"
#include "engine/platform/os/Window.h"
#include "tests/platform/os/EventWait.h"
#include "tests/platform/os/XSession.h"

namespace quarl::os {
namespace {

using test::drainEvents;
using test::waitForEvent;
using test::waitForType;

// The fixture makes real windows on an X display. Every test is skipped when there is no display.
class WindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!test::ensureDisplay()) GTEST_SKIP() << "no X display";
  }

  // The window is made at 320 x 200 at (100, 80) by default, and shown unless hidden is set.
  // EXPECT is used here because ASSERT cannot be used in a function that returns a value. On
  // failure this returns null, and callers ASSERT on it.
  std::unique_ptr<Window> make(u32 width = 320, u32 height = 200, s32 x = 100, s32 y = 80, bool hidden = false) {
    WindowParams params;
    params.caption = u"Quarl test";
    params.x = x;
    params.y = y;
    params.width = width;
    params.height = height;
    params.hidden = hidden;
    auto window = Window::create(params);
    EXPECT_TRUE(window) << lastError();
    return window;
  }

  // Events pushed into SDL's queue carry this id, and the window uses it to pick out its own
  // events.
  static u32 idOf(const Window& window) { return SDL_GetWindowID(static_cast<SDL_Window*>(window.handle())); }
};

std::string title(const Window& window) { return SDL_GetWindowTitle(static_cast<SDL_Window*>(window.handle())); }

TEST_F(WindowTest, KeepsCaptionSizeAndVisibility) {
  auto window = make(320, 200, 100, 80, true);
  ASSERT_TRUE(window);
  EXPECT_EQ(title(*window), "Quarl test");
  // The window was created hidden, so it starts invisible.
  EXPECT_FALSE(window->isVisible());
  u32 width = 0, height = 0;
  window->clientSize(width, height);
  EXPECT_EQ(width, 320u);
  EXPECT_EQ(height, 200u);

  // Wide text reaches the system as UTF-8, not as bytes.
  window->setCaption(u"Gr\u00FC\u00DFe \u2713 \U0001F600");
  // The expected bytes are the UTF-8 of the caption above. The emoji, which is two UTF-16 units,
  // must come out as one four-byte sequence.
  EXPECT_EQ(title(*window), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93 \xF0\x9F\x98\x80");
  // A null caption gives an empty title.
  window->setCaption(nullptr);
  EXPECT_EQ(title(*window), "");

  window->show();
  // Showing and hiding happen asynchronously, so the test waits for the matching event before it
  // asks for the state.
  EXPECT_TRUE(waitForType(*window, EventType::Shown));
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(window->isMinimized());
  window->hide();
  EXPECT_TRUE(waitForType(*window, EventType::Hidden));
  EXPECT_FALSE(window->isVisible());
}

TEST_F(WindowTest, ReportsEverySizeChangeWithTheClientSize) {
  auto window = make();
  ASSERT_TRUE(window);
  window->setClientSize(400, 300);
  Event resized;
  // The predicate matches on width 400, so earlier resize events, such as those from mapping the
  // window, are passed over.
  ASSERT_TRUE(waitForEvent(*window, [](const Event& e) { return e.type == EventType::Resized && e.width == 400; },
                           &resized));
  EXPECT_EQ(resized.height, 300);
  u32 width = 0, height = 0;
  window->clientSize(width, height);
  EXPECT_EQ(width, 400u);
  EXPECT_EQ(height, 300u);

  // Switching modes turns SDL's resizable flag on and off again.
  EXPECT_TRUE(window->setMode(WindowMode::Resizable));
  EXPECT_EQ(window->mode(), WindowMode::Resizable);
  EXPECT_TRUE(SDL_GetWindowFlags(static_cast<SDL_Window*>(window->handle())) & SDL_WINDOW_RESIZABLE);
  EXPECT_TRUE(window->setMode(WindowMode::Windowed));
  EXPECT_FALSE(SDL_GetWindowFlags(static_cast<SDL_Window*>(window->handle())) & SDL_WINDOW_RESIZABLE);
}

TEST_F(WindowTest, NeverAsksForHighDpiScaling) {
  auto window = make(320, 200);
  ASSERT_TRUE(window);
  // Without the high-DPI flag, the client size is in the same units as the size that was asked
  // for.
  EXPECT_FALSE(SDL_GetWindowFlags(static_cast<SDL_Window*>(window->handle())) & SDL_WINDOW_ALLOW_HIGHDPI);
}

// ---- keys through SDL's queue

struct KeyCase {
  const char* name;
  // The physical key position.
  SDL_Scancode scancode;
  // The layout's keycode for that position.
  SDL_Keycode sym;
  Uint16 mod;
  const char* text;  // the text input SDL queues behind the key-down, or null
  // The virtual key code the window is expected to report.
  u32 key;
  // The expected UTF-16 unit, or 0 when the key types none.
  wchar character;
  bool extended;
};

// The event is built the way SDL builds its own key events. SDL_zero clears the fields that are
// not set, and state must agree with type.
void pushKey(u32 windowId, Uint32 type, const KeyCase& c) {
  SDL_Event event;
  SDL_zero(event);
  event.type = type;
  event.key.windowID = windowId;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = c.scancode;
  event.key.keysym.sym = c.sym;
  event.key.keysym.mod = c.mod;
  // SDL_PushEvent returns 1 when the event is queued. ASSERT in a void helper ends only the
  // helper, not the test.
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

void pushText(u32 windowId, const char* text) {
  SDL_Event event;
  SDL_zero(event);
  event.type = SDL_TEXTINPUT;
  event.text.windowID = windowId;
  // The buffer was zeroed, so copying at most size-1 bytes keeps its last byte as the terminator.
  // Longer text is cut off.
  std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
  ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Only key events are kept. Motion, focus and other events that SDL adds are dropped.
std::vector<Event> keyRecords(Window& window) {
  std::vector<Event> keys;
  for (const Event& e : drainEvents(window))
    if (e.type == EventType::KeyDown || e.type == EventType::KeyUp) keys.push_back(e);
  return keys;
}

TEST_F(WindowTest, KeyDownCarriesItsVirtualKeyAndCharacter) {
  auto window = make();
  ASSERT_TRUE(window);
  // Draining first keeps events from the window's creation out of the cases.
  drainEvents(*window);
  const u32 id = idOf(*window);

  // Letters take their code from the layout's keycode ("german z": position Y gives 'Z'). A
  // keycode that is not an ASCII letter falls back to the position ("french 2": é on the 2 key
  // gives '2'). With Ctrl the character is the letter's place in the alphabet: ctrl+c gives
  // 'C'-'A'+1 = 3. Without num lock, keypad 8 reports the same code as up (0x26).
  const KeyCase cases[] = {
      {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, "a", 'A', u'a', false},
      {"shift+a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, "A", 'A', u'A', false},
      {"caps z", SDL_SCANCODE_Z, SDLK_z, KMOD_CAPS, "Z", 'Z', u'Z', false},
      {"digit 7", SDL_SCANCODE_7, SDLK_7, KMOD_NONE, "7", '7', u'7', false},
      {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, " ", 0x20, u' ', false},
      {"semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, ";", 0xBA, u';', false},
      {"minus", SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_NONE, "-", 0xBD, u'-', false},
      // A layout key that types an accented letter keeps its position's code.
      {"french 2", SDL_SCANCODE_2, 0xE9, KMOD_NONE, "\xC3\xA9", '2', u'\u00E9', false},
      {"german z", SDL_SCANCODE_Y, SDLK_z, KMOD_NONE, "z", 'Z', u'z', false},
      {"euro", SDL_SCANCODE_E, SDLK_e, KMOD_RALT, "\xE2\x82\xAC", 'E', u'\u20AC', false},
      // Keys SDL sends no text for still type what Windows types.
      {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, nullptr, 13, 13, false},
      {"alt+enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, nullptr, 13, 13, false},
      {"numpad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, nullptr, 13, 13, true},
      {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, nullptr, 27, 27, false},
      {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, nullptr, 8, 8, false},
      {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, nullptr, 9, 9, false},
      {"ctrl+c", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, 'C', 3, false},
      {"ctrl+z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, nullptr, 'Z', 26, false},
      {"f1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, nullptr, 0x70, 0, false},
      {"f12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, nullptr, 0x7B, 0, false},
      {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr, 0x25, 0, true},
      {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, nullptr, 0x26, 0, true},
      {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, nullptr, 0x27, 0, true},
      {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, nullptr, 0x28, 0, true},
      {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, nullptr, 0x2E, 0, true},
      {"numpad 1", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NUM, "1", 0x61, u'1', false},
      {"numpad 0", SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, "0", 0x60, u'0', false},
      {"numpad 1 without num lock", SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_NONE, nullptr, 0x23, 0, false},
      {"numpad 8 without num lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, nullptr, 0x26, 0, false},
      {"numpad divide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, KMOD_NUM, "/", 0x6F, u'/', true},
      {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, nullptr, 0x10, 0, false},
      {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, nullptr, 0x11, 0, true},
      {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, nullptr, 0x12, 0, false},
  };
  // Each key is pushed as down, then text when there is any, then up. Text right behind a key-down
  // is folded into it, so each key must yield exactly two records.
  for (const KeyCase& c : cases) {
    pushKey(id, SDL_KEYDOWN, c);
    if (c.text) pushText(id, c.text);
    pushKey(id, SDL_KEYUP, c);
    const std::vector<Event> keys = keyRecords(*window);
    ASSERT_EQ(keys.size(), 2u) << c.name;
    const Event& down = keys[0];
    EXPECT_EQ(down.type, EventType::KeyDown) << c.name;
    EXPECT_EQ(down.key, c.key) << c.name;
    EXPECT_EQ(down.character, c.character) << c.name;
    EXPECT_EQ(down.extended, c.extended) << c.name;
    // KMOD_SHIFT, KMOD_CTRL and KMOD_ALT each cover both left and right, so either side sets the
    // flag.
    EXPECT_EQ(down.shift, (c.mod & KMOD_SHIFT) != 0) << c.name;
    EXPECT_EQ(down.control, (c.mod & KMOD_CTRL) != 0) << c.name;
    EXPECT_EQ(down.alt, (c.mod & KMOD_ALT) != 0) << c.name;
    EXPECT_FALSE(down.repeat) << c.name;
    // The key-up tells the same key and the character its key-down typed.
    const Event& up = keys[1];
    EXPECT_EQ(up.type, EventType::KeyUp) << c.name;
    EXPECT_EQ(up.key, c.key) << c.name;
    // No text follows the key-up, so the window must keep the character from the paired key-down.
    EXPECT_EQ(up.character, c.character) << c.name;
  }
}

TEST_F(WindowTest, TextBeyondOneUnitArrivesAsKeyDownsWithoutKey) {
  auto window = make();
  ASSERT_TRUE(window);
  drainEvents(*window);
  const u32 id = idOf(*window);

  // A character outside the basic plane: the key-down carries the high surrogate.
  const KeyCase emoji = {"emoji", SDL_SCANCODE_Q, SDLK_q, KMOD_NONE, nullptr, 'Q', 0, false};
  pushKey(id, SDL_KEYDOWN, emoji);
  // The emoji is one code point that needs two UTF-16 units. The first unit rides on the Q
  // key-down, and the second arrives as a key-down of its own with key 0.
  pushText(id, "\xF0\x9F\x98\x80");
  // Text with no key at all (an input method).
  pushText(id, "ab");
  std::vector<Event> keys = keyRecords(*window);
  // The four records are Q with the high surrogate, then the low surrogate, 'a' and 'b'. No key-up
  // was pushed.
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].key, u32('Q'));
  EXPECT_EQ(keys[0].character, 0xD83D);
  const wchar expected[] = {0xDE00, u'a', u'b'};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(keys[1 + i].type, EventType::KeyDown);
    EXPECT_EQ(keys[1 + i].key, 0u);
    EXPECT_EQ(keys[1 + i].character, expected[i]);
  }

  // Only the text right behind a key-down belongs to it.
  const KeyCase g = {"g", SDL_SCANCODE_G, SDLK_g, KMOD_NONE, nullptr, 'G', 0, false};
  pushKey(id, SDL_KEYDOWN, g);
  SDL_Event motion;
  SDL_zero(motion);
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = id;
  motion.motion.x = 5;
  motion.motion.y = 6;
  // The motion event sits between the key-down and its text, which breaks the pairing.
  SDL_PushEvent(&motion);
  pushText(id, "g");
  std::vector<Event> all;
  for (const Event& e : drainEvents(*window))
    if (e.type == EventType::KeyDown || e.type == EventType::MouseMove) all.push_back(e);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].key, u32('G'));
  // G gets no character because its text did not come right behind it. That text comes after the
  // move as a key-down with key 0.
  EXPECT_EQ(all[0].character, 0);
  EXPECT_EQ(all[1].type, EventType::MouseMove);
  EXPECT_EQ(all[2].key, 0u);
  EXPECT_EQ(all[2].character, u'g');
}

TEST_F(WindowTest, TranslatesWindowRecordsAndDropsOtherWindows) {
  auto window = make();
  ASSERT_TRUE(window);
  drainEvents(*window);
  const u32 id = idOf(*window);

  struct WindowCase {
    SDL_WindowEventID event;
    EventType expected;
  };
  const WindowCase cases[] = {
      {SDL_WINDOWEVENT_CLOSE, EventType::CloseRequest},   {SDL_WINDOWEVENT_MINIMIZED, EventType::Minimized},
      {SDL_WINDOWEVENT_RESTORED, EventType::Restored},    {SDL_WINDOWEVENT_FOCUS_GAINED, EventType::FocusGained},
      {SDL_WINDOWEVENT_FOCUS_LOST, EventType::FocusLost}, {SDL_WINDOWEVENT_EXPOSED, EventType::Exposed},
  };
  for (const WindowCase& c : cases) {
    SDL_Event event;
    SDL_zero(event);
    event.type = SDL_WINDOWEVENT;
    event.window.event = c.event;
    // The same event for some other window first: it must not show up.
    event.window.windowID = id + 1000;
    SDL_PushEvent(&event);
    event.window.windowID = id;
    SDL_PushEvent(&event);
    const std::vector<Event> events = drainEvents(*window);
    // Only one record arrives: the copy for the foreign window id is dropped.
    ASSERT_EQ(events.size(), 1u) << int(c.event);
    EXPECT_EQ(events[0].type, c.expected);
    // Restored carries the client size, here the default 320 x 200 from make().
    if (c.expected == EventType::Restored) {
      EXPECT_EQ(events[0].width, 320);
      EXPECT_EQ(events[0].height, 200);
    }
  }

  // A termination request to the process is a close request too.
  SDL_Event quit;
  SDL_zero(quit);
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  const std::vector<Event> events = drainEvents(*window);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, EventType::CloseRequest);
}

TEST_F(WindowTest, PushedRecordsAndWakeEndAWait) {
  auto window = make();
  ASSERT_TRUE(window);
  drainEvents(*window);

  Event pushed;
  pushed.type = EventType::MouseWheel;
  pushed.wheel = -2.5f;
  pushed.x = 7;
  // Records pushed with pushEvent come back from pollEvent with their fields unchanged.
  ASSERT_TRUE(window->pushEvent(pushed));
  Event got;
  ASSERT_TRUE(window->pollEvent(got));
  EXPECT_EQ(got.type, EventType::MouseWheel);
  EXPECT_EQ(got.wheel, -2.5f);
  EXPECT_EQ(got.x, 7);

  // A record pushed from another thread ends a wait without time-out.
  std::thread other([&] {
    Event close;
    close.type = EventType::CloseRequest;
    window->pushEvent(close);
  });
  // A time-out of -1 waits with no limit, so the push from the other thread is what ends the wait.
  // The test would hang if that push did not wake it.
  ASSERT_TRUE(window->waitEvent(got, -1));
  EXPECT_EQ(got.type, EventType::CloseRequest);
  other.join();

  std::thread waker([&] { window->wake(); });
  ASSERT_TRUE(window->waitEvent(got, -1));
  // wake() ends the wait with a Wake record.
  EXPECT_EQ(got.type, EventType::Wake);
  waker.join();

  // A time-out of 0 returns at once, and with nothing queued it returns false.
  EXPECT_FALSE(window->waitEvent(got, 0));
  // The queue of pushed records is bounded and says so.
  int accepted = 0;
  while (accepted < 1000 && window->pushEvent(pushed)) ++accepted;
  EXPECT_LT(accepted, 1000);
  EXPECT_GT(accepted, 0);
}

// ---- real input through the X server

class RealInputTest : public WindowTest {
protected:
  void SetUp() override {
    WindowTest::SetUp();
    if (IsSkipped()) return;
    // A zero exit status from "xdotool version" shows the tool is present.
    if (test::xdotool("version") != 0) GTEST_SKIP() << "no xdotool";
  }

  // A shown window at (200, 150) with the pointer over it and the keyboard focus.
  std::unique_ptr<Window> makeFocused() {
    // The pointer target (260, 190) is client (60, 40) in a window at (200, 150).
    // CursorPositionIsClientRelative depends on this.
    auto window = make(320, 200, 200, 150);
    if (!window) return window;
    window->raise();
    test::xdotool("mousemove 260 190");
    // Waiting for the move and then draining leaves each test an empty queue with the pointer over
    // the window.
    waitForEvent(*window, [](const Event& e) { return e.type == EventType::MouseMove; }, nullptr);
    drainEvents(*window);
    return window;
  }
};

TEST_F(RealInputTest, TypedKeysCarryCodeCharacterAndModifiers) {
  auto window = makeFocused();
  ASSERT_TRUE(window);
  // The wait ends at F5's key-up (0x74). seen gathers every record up to that point.
  ASSERT_EQ(test::xdotool("key a shift+b Return ctrl+x F5"), 0);
  std::vector<Event> seen;
  ASSERT_TRUE(waitForEvent(
      *window, [](const Event& e) { return e.type == EventType::KeyUp && e.key == 0x74; }, nullptr, &seen));
  std::vector<Event> downs;
  for (const Event& e : seen)
    if (e.type == EventType::KeyDown) downs.push_back(e);

  struct Expected {
    u32 key;
    wchar character;
    bool shift;
    bool control;
  };
  // Shift and Ctrl send key-downs of their own with character 0, the same codes as the left shift
  // and right ctrl cases above. Each already has its own flag set. Ctrl+x types 'X'-'A'+1 = 24.
  const Expected expected[] = {
      {'A', u'a', false, false}, {0x10, 0, true, false}, {'B', u'B', true, false}, {13, 13, false, false},
      {0x11, 0, false, true},    {'X', 24, false, true}, {0x74, 0, false, false},
  };
  // There are seven key-downs: a, Shift, b, Return, Ctrl, x and F5.
  ASSERT_EQ(downs.size(), std::size(expected));
  for (size_t i = 0; i < downs.size(); ++i) {
    EXPECT_EQ(downs[i].key, expected[i].key) << i;
    EXPECT_EQ(downs[i].character, expected[i].character) << i;
    EXPECT_EQ(downs[i].shift, expected[i].shift) << i;
    EXPECT_EQ(downs[i].control, expected[i].control) << i;
  }
}

TEST_F(RealInputTest, MouseButtonsWheelAndMoves) {
  auto window = makeFocused();
  ASSERT_TRUE(window);
  // The screen point (210, 170) minus the window origin (200, 150) gives client (10, 20).
  ASSERT_EQ(test::xdotool("mousemove 210 170"), 0);
  Event move;
  ASSERT_TRUE(waitForEvent(
      *window, [](const Event& e) { return e.type == EventType::MouseMove && e.x == 10 && e.y == 20; }, &move));

  struct ButtonCase {
    int xButton;
    MouseButton button;
  };
  // X numbers the right button 3 and the middle button 2.
  const ButtonCase buttons[] = {{1, MouseButton::Left}, {3, MouseButton::Right}, {2, MouseButton::Middle}};
  for (const ButtonCase& c : buttons) {
    ASSERT_EQ(test::xdotool("click " + std::to_string(c.xButton)), 0);
    Event down, up;
    ASSERT_TRUE(waitForType(*window, EventType::MouseDown, &down)) << c.xButton;
    ASSERT_TRUE(waitForType(*window, EventType::MouseUp, &up)) << c.xButton;
    EXPECT_EQ(down.button, c.button);
    EXPECT_EQ(up.button, c.button);
    EXPECT_EQ(down.x, 10);
    EXPECT_EQ(down.y, 20);
  }

  // X buttons 4 and 5 are the wheel turned away from and towards the user.
  ASSERT_EQ(test::xdotool("click 4"), 0);
  Event wheel;
  ASSERT_TRUE(waitForType(*window, EventType::MouseWheel, &wheel));
  // Button 4 gives a wheel step of +1 at the pointer's client position.
  EXPECT_EQ(wheel.wheel, 1.0f);
  EXPECT_EQ(wheel.x, 10);
  EXPECT_EQ(wheel.y, 20);
  ASSERT_EQ(test::xdotool("click 5"), 0);
  ASSERT_TRUE(waitForType(*window, EventType::MouseWheel, &wheel));
  EXPECT_EQ(wheel.wheel, -1.0f);
}

TEST_F(RealInputTest, AHeldButtonFollowsThePointerOutsideTheWindow) {
  auto window = makeFocused();
  ASSERT_TRUE(window);
  // The button is pressed inside the window, at client (10, 20).
  ASSERT_EQ(test::xdotool("mousemove 210 170 mousedown 1"), 0);
  ASSERT_TRUE(waitForType(*window, EventType::MouseDown));
  // SDL captures the mouse itself while a button is held.
  EXPECT_TRUE(window->hasMouseCapture());
  // Left of and above the window: negative client coordinates.
  ASSERT_EQ(test::xdotool("mousemove 50 40"), 0);
  Event move;
  ASSERT_TRUE(waitForEvent(
      *window, [](const Event& e) { return e.type == EventType::MouseMove && e.x == -150; }, &move));
  EXPECT_EQ(move.y, -110);
  ASSERT_EQ(test::xdotool("mouseup 1"), 0);
  Event up;
  ASSERT_TRUE(waitForType(*window, EventType::MouseUp, &up));
  EXPECT_EQ(up.x, -150);
  EXPECT_EQ(up.y, -110);
  // Releasing the button ends SDL's own capture.
  EXPECT_FALSE(window->hasMouseCapture());

  // The device's own capture holds without a button.
  window->setMouseCapture(true);
  EXPECT_TRUE(window->hasMouseCapture());
  window->setMouseCapture(false);
  EXPECT_FALSE(window->hasMouseCapture());
}

TEST_F(RealInputTest, CursorPositionIsClientRelative) {
  auto window = makeFocused();
  ASSERT_TRUE(window);
  s32 x = 0, y = 0;
  ASSERT_TRUE(window->cursorPosition(x, y));
  // These are the client coordinates of the pointer that makeFocused placed at (260, 190).
  EXPECT_EQ(x, 60);
  EXPECT_EQ(y, 40);
  // The position is given in client coordinates. Moving the pointer there produces a MouseMove,
  // which is waited for below.
  window->setCursorPosition(33, 44);
  ASSERT_TRUE(waitForEvent(
      *window, [](const Event& e) { return e.type == EventType::MouseMove && e.x == 33 && e.y == 44; }, nullptr));
  ASSERT_TRUE(window->cursorPosition(x, y));
  EXPECT_EQ(x, 33);
  EXPECT_EQ(y, 44);
  // Held outside the window while captured: the position follows, negative.
  ASSERT_EQ(test::xdotool("mousedown 1 mousemove 20 30"), 0);
  ASSERT_TRUE(waitForEvent(
      *window, [](const Event& e) { return e.type == EventType::MouseMove && e.x == -180; }, nullptr));
  ASSERT_TRUE(window->cursorPosition(x, y));
  // The client position is 20-200 = -180 and 30-150 = -120.
  EXPECT_EQ(x, -180);
  EXPECT_EQ(y, -120);
  ASSERT_EQ(test::xdotool("mouseup 1"), 0);

  EXPECT_TRUE(window->isCursorVisible());
  window->setCursorVisible(false);
  EXPECT_FALSE(window->isCursorVisible());
  window->setCursorVisible(true);
  EXPECT_TRUE(window->isCursorVisible());

  const u32 pixels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000};
  // A 2 x 2 image with its hot spot at (1, 1) is accepted. So is a null image of size zero.
  EXPECT_TRUE(window->setCursorImage(pixels, 2, 2, 1, 1));
  EXPECT_TRUE(window->setCursorImage(nullptr, 0, 0, 0, 0));
}

}  // namespace
}  // namespace quarl::os
