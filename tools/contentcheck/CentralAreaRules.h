// The rule that keeps a scene's controls and texts where every window shows them: the game fits
// its 1366 x 768 canvas to the window's height and crops the sides, so only the central 1024
// units are sure to be seen on a 4:3 screen or in a small window.
#pragma once

#include <string>
#include <vector>

#include "tools/contentcheck/ContentCheck.h"

namespace quarl::tools {

// Problems of the folder's scene files (.qscn): every node with a width (a button, a counter, a
// text, a picture the player can press) must lie between x 171 and 1195 of the canvas, placed
// by its parents' positions, unless its SceneNode element is marked Decoration="true". The
// scenes' own canvases, template collections (placed where they are used) and the levels'
// fields, which checkLevelFields checks, are left out.
std::vector<ContentProblem> checkCentralArea(const std::string& folder);

// Problems of the levels' fields (scenes/SceneN.qscn): every farm, station, site, the factory, the
// city and the truck must lie wholly between x 171 and 1195 and between the top bar and the
// bottom board. What one covers is what its look (the template its TemplateName names, in the
// Euro collection for levels 1 to 20 and the Tropic one after) shows at rest, its need bubble
// among it, together with the rectangle the game tests presses and drops against.
std::vector<ContentProblem> checkLevelFields(const std::string& folder);

}  // namespace quarl::tools
