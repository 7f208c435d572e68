// The rules on the parts the game's code reaches by name: every part of the interface scene and
// of the template collections that the level, its buildings and sites and the tutor look up, and
// the level start, where no task may already be met.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/contentcheck/ContentCheck.h"

namespace quarl::tools {

// The paths of the named scene nodes of a scene file, each from below the root ("upgrade/icon");
// empty when the file cannot be read.
std::set<std::string> sceneNodePaths(const std::string& folder, const std::string& relative);

// A scene node's rectangle and depth in its parent's units, with the line of its start tag, and
// its place and depth in the scene's: its own plus every parent's, named or not.
struct SceneNodeBox {
  float x = 0, y = 0, z = 0, width = 0, height = 0;
  int line = 0;
  float sceneX = 0, sceneY = 0, sceneZ = 0;
};
// The rectangles of the named scene nodes of a scene file, by path as sceneNodePaths gives them.
std::map<std::string, SceneNodeBox> sceneNodeBoxes(const std::string& folder, const std::string& relative);

// The interface scene's and the template collections' parts that the game's code looks up, the
// tutor's pictures inside his bubble, the building panel's done marks inside their icons and the
// interface over the field below the weather.
void checkInterfaceParts(const std::string& folder, std::vector<ContentProblem>& problems);

}  // namespace quarl::tools
