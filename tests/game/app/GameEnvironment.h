// Environment of a game started by a test: private user folders, the null audio driver and
// the chosen video driver (null leaves the game's own choice).
#pragma once

#include "tests/support/EnvironmentGuard.h"
#include "tests/support/TestSupport.h"

namespace game {

struct GameEnvironment {
  explicit GameEnvironment(const char* videoDriver)
      : xdg("XDG_DATA_HOME", home.path()), runtime("XDG_RUNTIME_DIR", home.path()), video("RAINHOLM_VIDEO_DRIVER", videoDriver) {}
  quarl::test::TempDir home;
  quarl::test::ScopedEnv xdg;
  quarl::test::ScopedEnv runtime;
  quarl::test::ScopedEnv video;
  quarl::test::ScopedEnv audio{"RAINHOLM_AUDIO_DRIVER", "0"};
};

}  // namespace game
