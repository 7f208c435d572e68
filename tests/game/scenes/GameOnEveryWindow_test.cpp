// The built game on the windows its fitting allows, each on a private Xvfb of its own size with
// jwm: a 1024 x 720 window on a 1366 x 768 desktop, and full screen at 1024 x 768 and at
// 1280 x 1024 (squeezed). At each a player goes from the main menu to level 1, presses Help and
// Menu and sees them answer, goes on to level 2 through the game menu and the map, sells a bought cloud in
// the basket and sees the money change, and reads the energy counter. Every stage is found in the
// window's pixels, placed through the game's own fit, and left as a screenshot in the build folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/Profile.h"
#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TestSupport.h"

// Last: Xlib's macros would clash with names in the headers above.
#include "tests/game/scenes/GameWindow.h"

namespace game::test {
namespace {

using quarl::f32;

struct WindowCase {
  const char* name;
  int screenWidth, screenHeight;
  bool fullScreen;
  int windowWidth, windowHeight;
};

const WindowCase kCases[] = {
    {"Window1024x720On1366x768", 1366, 768, false, 1024, 720},
    {"FullScreen1024x768", 1024, 768, true, 1024, 768},
    {"FullScreen1280x1024", 1280, 1024, true, 1280, 1024},
};

// Colours of the game's art: the face of its buttons, its boards, the welcome plate, the empty
// cloud.
constexpr Rgb kButton{0xd3, 0xaa, 0x39}, kBoard{0xf7, 0xf1, 0xe1}, kPlate{0x36, 0x56, 0x7d}, kCloud{0xff, 0xff, 0xff};

// Design places of what the player presses and reads.
struct Box {
  f32 x1, y1, x2, y2;
};
constexpr Box kWelcomePlate{380, 295, 480, 320}, kChangePlayer{180, 712, 620, 748};
constexpr Box kMapPlay{1000, 730, 1185, 745};
constexpr Box kMenuButton{668, 40, 744, 48}, kHelpButton{668, 90, 744, 98};
constexpr Box kHelpBoard{340, 500, 1020, 540}, kGameMenuBoard{340, 636, 1020, 646};
constexpr Box kMoneyText{978, 12, 1070, 44}, kEnergyText{1120, 12, 1192, 44};

class GameOnEveryWindow : public ::testing::TestWithParam<WindowCase> {
protected:
  void SetUp() override {
    quarl::test::requestScreenSize(GetParam().screenWidth, GetParam().screenHeight);
    if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
    if (!quarl::test::ownsDisplay() || !quarl::test::ensureWindowManager())
      GTEST_SKIP() << "needs a private display of its own size with a window manager";
    window = std::make_unique<GameWindow>();
  }

  // Presses the design point in the game's window.
  void press(f32 x, f32 y) {
    ASSERT_EQ(quarl::test::xdotool("mousemove " + std::to_string(window->screenX(x)) + " " + std::to_string(window->screenY(y)) +
                                   " click 1"),
              0);
  }

  // Drags from one design point to another in steps, as a hand does.
  void drag(f32 x1, f32 y1, f32 x2, f32 y2) {
    auto at = [&](f32 x, f32 y) { return std::to_string(window->screenX(x)) + " " + std::to_string(window->screenY(y)); };
    // Held a moment, as a hand holds it, so the level takes the press before the pointer moves.
    quarl::test::xdotool("mousemove " + at(x1, y1) + " mousedown 1 sleep 0.3");
    for (int i = 1; i <= 8; ++i)
      quarl::test::xdotool("mousemove " + at(x1 + (x2 - x1) * static_cast<f32>(i) / 8, y1 + (y2 - y1) * static_cast<f32>(i) / 8) +
                           " sleep 0.05");
    quarl::test::xdotool("sleep 0.3 mouseup 1");
  }

  // Presses a level's stop on the map until the map gives way (the first press may only select
  // the stop).
  void openLevel(f32 x, f32 y) {
    for (int attempt = 0; attempt < 3 && window->grab() && shows(kMapPlay, kButton, 0.5); ++attempt) {
      press(x, y);
      until([&] { return !shows(kMapPlay, kButton, 0.5); }, 5000);
    }
  }

  bool shows(const Box& b, Rgb colour, double atLeast) { return window->share(b.x1, b.y1, b.x2, b.y2, colour) >= atLeast; }

  // Until the window, grabbed anew, meets the condition; generous for a loaded machine.
  bool until(const std::function<bool()>& condition, int ms = 60000) {
    return eventually([&] { return window->grab() && condition(); }, ms);
  }

  void shot(const char* stage) {
    EXPECT_TRUE(screenshot(std::string("every_window_") + GetParam().name + "_" + stage + ".png")) << stage;
  }

  std::string log() { return quarl::test::readFileBytes(home.file("log.txt")); }

  quarl::test::TempDir home;
  // Opened once the display is this test's own.
  std::unique_ptr<GameWindow> window;
};

TEST_P(GameOnEveryWindow, EverythingThePlayerPressesAndReadsIsShown) {
  const WindowCase& c = GetParam();
  quarl::test::ScopedEnv xdg("XDG_DATA_HOME", home.path());
  quarl::test::ScopedEnv homeVar("HOME", home.path());
  quarl::test::ScopedEnv runtime("XDG_RUNTIME_DIR", home.path());
  quarl::test::ScopedEnv folder("RAINHOLM_DATA", RAINHOLM_DATA_DIR);
  quarl::test::ScopedEnv audio("RAINHOLM_AUDIO_DRIVER", "0");
  quarl::test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  // A player who has won level 1, so that level 2 is open on the map.
  ASSERT_EQ(writeCurrentPlayer(RAINHOLM_DATA_DIR, u"Tess", c.fullScreen,
                               [](quarl::content::CProfile& player) {
                                 player.setInt("Level1", 1);
                                 player.setInt("Level2", -1);
                               }),
            0);

  RunningGame program(RAINHOLM_PROGRAM, home.file("log.txt"));
  ASSERT_GT(program.pid, 0);

  // The main menu after the logos, in the window the settings ask for, with its corner text.
  ASSERT_TRUE(until([&] {
    return window->windowWidth() == c.windowWidth && window->windowHeight() == c.windowHeight && shows(kWelcomePlate, kPlate, 0.8);
  }, 120000)) << window->windowWidth() << "x" << window->windowHeight() << ", plate "
               << window->share(kWelcomePlate.x1, kWelcomePlate.y1, kWelcomePlate.x2, kWelcomePlate.y2, kPlate) << "\n" << log();
  ASSERT_TRUE(until([&] { return window->darkExtent(kChangePlayer.x1, kChangePlayer.y1, kChangePlayer.x2, kChangePlayer.y2) > 250.0f; }))
      << "no \"Not you? Change player\"";
  shot("1_menu");

  // The map with its Play button.
  press(683, 398);
  ASSERT_TRUE(until([&] { return shows(kMapPlay, kButton, 0.5); })) << log();
  shot("2_map");

  // Level 1: its stop, pressed until the loading screen takes over (the first press may only
  // select it), then the briefing's button.
  openLevel(220, 190);
  ASSERT_TRUE(until([&] { return shows(Box{340, 620, 400, 640}, kBoard, 0.8); })) << "no briefing\n" << log();
  shot("3_briefing");
  press(683, 576);
  ASSERT_TRUE(until([&] { return shows(kMenuButton, kButton, 0.5) && shows(kHelpButton, kButton, 0.5); })) << log();
  // The tutor's first word ends on a press on the field.
  press(900, 200);
  shot("4_level1");

  // Help opens the help board over the paused level; a press closes it.
  press(706, 80);
  ASSERT_TRUE(until([&] { return shows(kHelpBoard, kBoard, 0.8); })) << "Help did not answer\n" << log();
  shot("5_help");
  press(683, 520);
  ASSERT_TRUE(until([&] { return !shows(kHelpBoard, kBoard, 0.5); })) << "the help board stays\n" << log();

  // Menu opens the game menu, whose main-menu button leads back to the main menu and so to the
  // map again.
  press(706, 30);
  ASSERT_TRUE(until([&] { return shows(kGameMenuBoard, kBoard, 0.8); })) << "Menu did not answer\n" << log();
  shot("6_game_menu");
  press(483, 530);
  ASSERT_TRUE(until([&] { return shows(kWelcomePlate, kPlate, 0.8); })) << log();
  press(683, 398);
  ASSERT_TRUE(until([&] { return shows(kMapPlay, kButton, 0.5); })) << log();

  // Level 2, whose tutor shows the basket.
  openLevel(352, 190);
  ASSERT_TRUE(until([&] { return shows(Box{340, 620, 400, 640}, kBoard, 0.8); })) << "no briefing of level 2\n" << log();
  press(683, 576);
  ASSERT_TRUE(until([&] { return shows(kMenuButton, kButton, 0.5); })) << log();
  shot("7_level2");

  // The energy counter's number.
  EXPECT_GT(window->darkExtent(kEnergyText.x1, kEnergyText.y1, kEnergyText.x2, kEnergyText.y2), 20.0f) << "no energy number";

  // A cloud bought, found in the sky and dropped on the basket: the money goes down, then up.
  auto money = [&] { return window->pixels(kMoneyText.x1, kMoneyText.y1, kMoneyText.x2, kMoneyText.y2); };
  const std::string before = money();
  press(240, 50);
  ASSERT_TRUE(until([&] { return money() != before; })) << "the purchase left the money as it was\n" << log();
  const std::string bought = money();
  f32 x = 0.0f, y = 0.0f;
  ASSERT_TRUE(until([&] { return window->find(260, 110, 560, 280, kCloud, 400, x, y); })) << "no cloud\n" << log();
  shot("8_cloud");
  drag(x, y, 1138, 605);
  ASSERT_TRUE(until([&] { return money() != bought; }, 30000)) << "the basket did not buy the cloud back\n" << log();
  shot("9_sold");
  EXPECT_TRUE(program.running()) << "the game ended";
}

INSTANTIATE_TEST_SUITE_P(Sizes, GameOnEveryWindow, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game::test
