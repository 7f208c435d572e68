// Fuzz target for a level opened from its files: the game is started once, on the null video
// and audio drivers, over a copy of its own data folder, and each input replaces one file a
// level is built from before that level is opened and run for a few updates. The input's
// first line names the file:
//   scene N   scenes/SceneN.qscn
//   level N   scenes/LevelConfigurationN.xml
//   game N    scenes/GameConfiguration.xml, level N opened
// with N from 1 to 40, and the rest of the input the file's bytes; "missing" or "folder" after
// N takes the file away or puts a folder in its place. Anything else is level 1's configuration,
// whole. Built as a libFuzzer binary with clang, and run over the seed corpus by the normal
// test suite.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/AtlasTextureCollection.h"
#include "engine/content/ContentManager.h"
#include "engine/core/Event.h"
#include "engine/core/EventPool.h"
#include "engine/platform/QuarlDeviceWin32.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "game/level/LevelScene.h"
#include "game/objectives/Objectives.h"
#include "game/objectives/Tutorials.h"
#include "game/scenes/FrontEndScenes.h"
#include "game/world/WorldServices.h"
#include "tests/platform/os/XSession.h"

using namespace quarl;

namespace {

std::vector<std::string> entriesOf(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

void removeTree(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    for (const std::string& name : entriesOf(path)) removeTree(path + "/" + name);
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// The game's data folder seen through links, with a "scenes" folder of its own whose files a
// run replaces and then links back.
struct Overlay {
  std::string data, root;
  Overlay() : data(RAINHOLM_DATA_DIR) {
    char pattern[] = "/tmp/quarl-level-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    root = pattern;
    for (const std::string& name : entriesOf(data))
      if (name != "scenes" && symlink((data + "/" + name).c_str(), (root + "/" + name).c_str()) != 0) std::abort();
    mkdir((root + "/scenes").c_str(), 0700);
    for (const std::string& name : entriesOf(data + "/scenes")) restore("scenes/" + name);
    mkdir((root + "/home").c_str(), 0700);
  }
  ~Overlay() { removeTree(root); }
  // The relative path as the input's bytes; a path that cannot be written is left as it was.
  void put(const std::string& relative, const uint8_t* bytes, size_t size) {
    const std::string path = root + "/" + relative;
    unlink(path.c_str());
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
      if (size) std::fwrite(bytes, 1, size, f);
      std::fclose(f);
    }
  }
  void takeAway(const std::string& relative, bool folderInstead) {
    const std::string path = root + "/" + relative;
    unlink(path.c_str());
    if (folderInstead) mkdir(path.c_str(), 0700);
  }
  void restore(const std::string& relative) {
    const std::string path = root + "/" + relative;
    removeTree(path);
    if (symlink((data + "/" + relative).c_str(), path.c_str()) != 0) std::abort();
  }
};

void update(game::GGameController* controller, u32 ms) {
  CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(ms);
  controller->getDevice()->dispatchEvent(SendMode::SelfThenChildren, event);
  event->drop();
}

// The game, started once: false when it cannot start (no display for its window).
struct StartedGame {
  Overlay overlay;
  game::GGameController* controller = nullptr;
  StartedGame() {
    if (!test::ensureDisplay()) return;
    const std::string home = overlay.root + "/home";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("RAINHOLM_VIDEO_DRIVER", "0", 1);
    setenv("RAINHOLM_AUDIO_DRIVER", "0", 1);
    if (chdir(overlay.root.c_str()) != 0) std::abort();
    game::installGameServices();
    game::installWorldServices();
    game::installFrontEndScenes();
    game::installLevelScene();
    game::installObjectives();
    game::installTutorials();
    controller = new game::GGameController();
    if (!controller->init()) std::abort();
    // What the loading screen keeps for every level.
    for (const char16_t* path : {u"atlasCollection/animation.xml", u"atlasCollection/other.xml"}) {
      auto* collection = content::createContent<content::CAtlasTextureCollection>(controller->getContentManager(), stringw(path));
      if (!collection) std::abort();
      controller->addAtlasCollection(collection);
      collection->drop();
    }
  }
};

StartedGame& startedGame() {
  static StartedGame game;
  return game;
}

// The file the input replaces, the level opened and the file's bytes, or what stands in the
// file's place.
struct Input {
  std::string file;
  unsigned level;
  const uint8_t* bytes;
  size_t size;
  enum Place { Bytes, Missing, Folder } place = Bytes;
};

Input splitInput(const uint8_t* data, size_t size) {
  Input input{"scenes/LevelConfiguration1.xml", 1, data, size};
  size_t end = 0;
  while (end < size && end < 24 && data[end] != '\n') ++end;
  if (end == size || data[end] != '\n') return input;
  std::string line(reinterpret_cast<const char*>(data), end);
  Input::Place place = Input::Bytes;
  for (const auto& [word, p] : {std::pair<const char*, Input::Place>{" missing", Input::Missing}, {" folder", Input::Folder}}) {
    const std::string tail = word;
    if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0) {
      line.resize(line.size() - tail.size());
      place = p;
    }
  }
  const size_t space = line.find(' ');
  if (space == std::string::npos) return input;
  const std::string kind = line.substr(0, space), number = line.substr(space + 1);
  if (number.empty() || number.size() > 2 || number.find_first_not_of("0123456789") != std::string::npos) return input;
  const unsigned n = static_cast<unsigned>(std::atoi(number.c_str()));
  if (n < 1 || n > 40) return input;
  if (kind == "scene") input.file = "scenes/Scene" + std::to_string(n) + ".qscn";
  else if (kind == "level") input.file = "scenes/LevelConfiguration" + std::to_string(n) + ".xml";
  else if (kind == "game") input.file = "scenes/GameConfiguration.xml";
  else return input;
  input.level = n;
  input.place = place;
  input.bytes = data + end + 1;
  input.size = size - end - 1;
  return input;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StartedGame& game = startedGame();
  if (!game.controller) return 0;
  const Input input = splitInput(data, size);
  if (input.place == Input::Bytes) game.overlay.put(input.file, input.bytes, input.size);
  else game.overlay.takeAway(input.file, input.place == Input::Folder);
  game.controller->setLevelIndex(input.level - 1);
  game.controller->loadLevelScene();
  // Past the level's build and its first runs of the update task, which polls the objectives.
  for (int i = 0; i < 8; ++i) update(game.controller, 40);
  game.controller->getSceneManager()->setScene(nullptr);
  for (int i = 0; i < 2; ++i) update(game.controller, 40);
  game.overlay.restore(input.file);
  return 0;
}
