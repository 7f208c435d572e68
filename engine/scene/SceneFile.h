// Scene files as whole documents: reading one into a node tree and writing a tree back. The
// content manager's scene processor and the tests share these bodies; each node reads and
// writes its own element with loadFromXml and saveToXml.
#pragma once

#include "engine/core/ContentManager.h"
#include "engine/core/ReadFile.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/WriteFile.h"

namespace quarl::scene {

class CBaseNode;
class CNodeFactory;

// Scene files come from outside, and every nesting level costs stack: deeper trees, longer
// chains of sub-scenes and files that include themselves are refused with an error.
constexpr u32 kMaxSceneNodeDepth = 256;  // nested SceneNode elements, sub-scenes included
constexpr u32 kMaxSceneFileDepth = 32;   // sub-scene files loading inside one another

// Reads the tree of the file's first "SceneNode" element. The root comes from the factory by
// "ClassOverride" (when registered) or "Type", with the key {contentManager, path}; path stands
// on top of the manager's search paths while the tree loads. A null factory means the engine
// services' one. Null (count 1 otherwise) when the root's type is not registered, the file
// holds no "SceneNode" or the file is refused (see above).
CBaseNode* loadSceneFile(io::IReadFile* file, IContentManager* contentManager, const stringw& path,
                         CNodeFactory* factory);

// A scene file whose root node's element has no end (a file cut short) still gives what was
// read, with an error line naming it. A caller to whom such a tree is no use installs a report
// for this thread, called with the file's path in place of the line (for sub-scenes too), and
// refuses the tree itself. Null brings the line back; returns the report it replaces.
using CutSceneFileReport = void (*)(const stringw& path);
CutSceneFileReport setCutSceneFileReport(CutSceneFileReport report);

// Writes the XML header and the root's tree, with the file's name on top of the manager's
// search paths. False for a null file or root, or when the file did not take every byte.
bool saveSceneFile(io::IWriteFile* file, CBaseNode* root, IContentManager* contentManager);

// The node behind a 'snod' content object; null for null or content of another type.
CBaseNode* contentToNode(IContentObject* content);

}  // namespace quarl::scene
