// Fuzz target for the game's configuration files: any bytes read as the game configuration and
// as a level configuration, with the game's objective kinds, and every value the level and the
// buildings read taken back. Built as a libFuzzer binary with clang, and run over the seed
// corpus by the normal test suite.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "game/app/GameConfiguration.h"
#include "game/app/LevelConfiguration.h"
#include "game/app/LevelObjectives.h"
#include "game/objectives/Objectives.h"

using namespace quarl;

namespace {

io::IXMLReader* readerOf(const uint8_t* data, size_t size) {
  u8* copy = new u8[size + 1];
  if (size) std::memcpy(copy, data, size);
  io::IReadFile* file = io::createMemoryReadFile(copy, static_cast<s32>(size), stringw(u"fuzz.xml"), true);
  io::IXMLReader* reader = io::createXMLReader(file);
  file->drop();
  return reader;
}

u32 touch(const stringw& s) {
  u32 sum = 0;
  for (u32 i = 0; i < s.size(); ++i) sum += s.c_str()[i];
  return sum + s.c_str()[s.size()];
}

u32 touch(game::GLevelObjectives& objectives) {
  u32 sum = 0;
  for (u32 i = 0; i < objectives.size(); ++i) {
    game::ILevelObjective* o = objectives.at(i);
    sum += touch(o->getTaskText()) + touch(o->getTaskLineText());
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  static const bool installed = (game::installObjectives(), true);
  (void)installed;
  volatile u32 sink = 0;

  game::GGameConfiguration* game = new game::GGameConfiguration();
  io::IXMLReader* reader = readerOf(data, size);
  game->load(reader);
  reader->drop();
  for (u32 type = 0; type <= 11; ++type) {
    for (u32 level = 0; level <= 5; ++level) {
      const vector3df row = game->getBuildingRow(type, level);
      sink = sink + (row.x == row.x) + (row.y == row.y) + (row.z == row.z);
    }
    sink = sink + game->getCropWeather(type).size();
  }
  for (u32 level = 0; level <= 5; ++level) sink = sink + static_cast<u32>(game->getWeatherTiming(level));
  // Summed as u32: the values are whatever the file says, and the sum only has to touch them.
  sink = sink + static_cast<u32>(game->getCloudPrice()) + static_cast<u32>(game->getRainPrice()) +
         static_cast<u32>(game->getSunPrice()) + touch(game->getName());
  sink = sink + touch(game->getObjectives());
  game->drop();

  game::GLevelConfiguration* level = new game::GLevelConfiguration();
  reader = readerOf(data, size);
  level->load(reader);
  reader->drop();
  sink = sink + static_cast<u32>(level->getStartRainCloudCount()) + static_cast<u32>(level->getStartSunCount()) + touch(level->getDescription());
  sink = sink + (level->getLevelTimingGold() == level->getLevelTimingGold()) + level->getUnlockLevels().size();
  sink = sink + touch(level->getObjectives());
  level->drop();
  return 0;
}
