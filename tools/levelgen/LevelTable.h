// The level design table: one row per level, read from a text file and turned into the level's
// scene file (the play field's node groups) and its configuration file (start stock, shop,
// medal times, objectives). Plain C++ so that the tests read and write tables directly.
#pragma once

#include <string>
#include <vector>

namespace quarl::tools {

// A farm or station of the field: its kind ("corn" ... "coffe", "sun", "wind", "lightning"),
// where it stands, its start level (0 = locked until bought) and the markers it carries.
struct TableBuilding {
  std::string kind;
  std::string x, y;  // as written
  int startLevel = 1;
  std::vector<std::string> markers;  // "withFactory", "withCity", "withTruck"
};

// A site: a quest site of the road, a resource site, or the factory, city, volcano or truck.
struct TableSite {
  std::string kind;  // its template name
  std::string x, y;
};

struct TableObjective {
  std::string type;
  std::string value;  // as written, so that the file shows the designer's number
  std::string info;
};

struct LevelRow {
  int number = 0;
  int line = 0;
  std::string backdrop;
  std::vector<TableBuilding> buildings;
  std::vector<TableSite> sites;
  std::string money, energy;
  int stock[5] = {0, 0, 0, 0, 0};  // clouds, rain clouds, lightning clouds, suns, winds
  std::vector<std::string> shop;   // buttons, and "woodStonePanel"
  std::vector<TableObjective> objectives;
  long medals[3] = {0, 0, 0};  // gold, silver, bronze in seconds
  std::string unlocks;
};

// Reads a table's text; false with "<file>:<line>: <reason>" lines in errors.
bool parseLevelTable(const std::string& text, const std::string& file, std::vector<LevelRow>& rows,
                     std::vector<std::string>& errors);

// The level's scene file and configuration file, as written into the data folder.
std::string levelSceneText(const LevelRow& row);
std::string levelConfigurationText(const LevelRow& row);

}  // namespace quarl::tools
