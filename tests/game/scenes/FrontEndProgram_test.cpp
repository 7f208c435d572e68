// The built program from its start to the main menu, as a player sees it: a private Xvfb, the
// OpenGL driver, a copy of the test pack whose first logo waits ten minutes unless skipped, and
// a current player written by the game's own profile store under the test's data folder. The
// stages are read from the screen's pixels; a screenshot of each goes into the build folder.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/platform/os/XSession.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TestSupport.h"

// Last: Xlib's macros would clash with names in the headers above.
#include "tests/game/scenes/GameWindow.h"

namespace game {
namespace {

using namespace quarl;

const char16_t* const kPlayer = u"Rosalind Featherstonehaugh";

// The last guard of every wait on the game: each ends as soon as the game shows what it waits
// for, so only a game that never gets there takes this long, however loaded the machine.
constexpr int kGuardMs = 120000;

// The test pack, but for a logo list whose first, skippable logo lasts ten minutes.
void makeData(const quarl::test::TempDir& data) {
  const std::string pack = QUARL_TEST_DATA_DIR;
  for (const auto& entry : std::filesystem::directory_iterator(pack)) {
    const std::string name = entry.path().filename().string();
    if (name != "Rainholm") std::filesystem::create_symlink(entry.path(), data.file(name));
  }
  std::filesystem::create_directories(data.file("Rainholm/logo"));
  ASSERT_TRUE(quarl::test::writeFileBytes(data.file("Rainholm/logo/Logos.xml"),
                                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Logos>\n"
                                          "\t<Logo Image=\"logos/quarl.png\" Time=\"600000\" Skippable=\"true\" />\n"
                                          "\t<Logo Image=\"logos/rainholm.png\" Time=\"1500\" Skippable=\"false\" />\n"
                                          "</Logos>\n"));
}

TEST(FrontEndProgram, TwoLogosAClickSkipsTheFirstAndTheMainMenuWelcomesThePlayer) {
  if (!quarl::test::ensureDisplay()) GTEST_SKIP() << "no X display";
  // The click and the screenshots take the whole screen.
  if (!quarl::test::ownsDisplay()) GTEST_SKIP() << "needs a private display";
  quarl::test::TempDir home;
  quarl::test::TempDir data;
  makeData(data);
  quarl::test::ScopedEnv xdg("XDG_DATA_HOME", home.path());
  quarl::test::ScopedEnv homeVar("HOME", home.path());
  quarl::test::ScopedEnv runtime("XDG_RUNTIME_DIR", home.path());
  quarl::test::ScopedEnv folder("RAINHOLM_DATA", data.path());
  quarl::test::ScopedEnv audio("RAINHOLM_AUDIO_DRIVER", "0");
  quarl::test::ScopedEnv video("RAINHOLM_VIDEO_DRIVER", "3");
  ASSERT_EQ(test::writeCurrentPlayer(data.path(), kPlayer), 0);

  const std::string log = home.file("log.txt");
  test::RunningGame program(RAINHOLM_PROGRAM, log);
  ASSERT_GT(program.pid, 0);

  test::GameWindow screen;
  // Logo colours: the first logo's box, the second one's rain strokes; the menu's buttons.
  const test::Rgb firstLogo{0x2b, 0x5d, 0x8c}, secondLogo{0x3b, 0x7d, 0xd8}, button{0x4c, 0xaf, 0x50};
  auto logoPixels = [&](test::Rgb colour) { return screen.count(683, 384, 683 + 256, 384 + 128, colour); };

  ASSERT_TRUE(test::eventually([&] { return screen.grab() && logoPixels(firstLogo) > 2000; }, kGuardMs))
      << quarl::test::readFileBytes(log);
  EXPECT_TRUE(test::screenshot("frontend_1_first_logo.png"));
  EXPECT_EQ(logoPixels(secondLogo), 0);

  // The first logo would stay ten minutes: only the click can bring the second.
  ASSERT_EQ(quarl::test::xdotool("mousemove " + std::to_string(screen.screenX(800)) + " " + std::to_string(screen.screenY(440)) +
                                 " click 1"),
            0);
  ASSERT_TRUE(test::eventually([&] { return screen.grab() && logoPixels(secondLogo) > 300 && logoPixels(firstLogo) < 50; }, kGuardMs))
      << quarl::test::readFileBytes(log);
  EXPECT_TRUE(test::screenshot("frontend_2_second_logo.png"));

  // After the second logo and its swap-out, the main menu: its buttons and the welcome with
  // the player's name, centred in its box. "Welcome, !" alone is about 80 wide; with the name
  // it is well over 200.
  ASSERT_TRUE(test::eventually([&] { return screen.grab() && screen.count(583, 300, 783, 340, button) > 2000; }, kGuardMs))
      << quarl::test::readFileBytes(log);
  EXPECT_EQ(logoPixels(secondLogo), 0);
  ASSERT_TRUE(test::eventually([&] { return screen.grab() && screen.darkExtent(383, 100, 983, 140) > 200.0f; }, kGuardMs))
      << "welcome " << screen.darkExtent(383, 100, 983, 140);
  EXPECT_TRUE(test::screenshot("frontend_3_main_menu.png"));
  const f32 width = screen.darkExtent(383, 100, 983, 140);
  EXPECT_LT(width, 400.0f);
  // Still running: nothing asked it to end.
  EXPECT_TRUE(program.running());
}

}  // namespace
}  // namespace game
