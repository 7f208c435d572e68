// The game as one object: builds the running system at start-up, stays the first event handler,
// fits the design canvas into the window, and loads levels.
#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Array.h"
#include "engine/core/Rect.h"
#include "engine/core/Math.h"

namespace quarl {
class CQuarlDeviceWin32;
namespace core {
class CTaskScheduler;
}
namespace scene {
class CSceneManager;
}
namespace content {
class CContentManager;
class CAtlasTextureCollection;
class CFontBase;
}  // namespace content
}  // namespace quarl

namespace game {

class GLogosConfig;

// Result of fitting the design canvas into a window (32-bit float arithmetic).
struct SViewportFit {
  quarl::f32 scaleX;
  quarl::f32 scaleY;
  quarl::s32 scaledWidth;
  quarl::f32 offsetX;
  bool squeezed;
};
SViewportFit computeViewportFit(quarl::u32 width, quarl::u32 height, quarl::f32 designWidth, quarl::f32 designHeight);

class GGameController : public quarl::IEventHandler {
public:
  GGameController();
  ~GGameController() override;

  bool init();
  bool run();

  quarl::scene::CSceneManager* getSceneManager() const { return sceneManager; }
  quarl::scene::CSceneManager* getLevelSceneManager() const { return levelSceneManager; }
  quarl::content::CContentManager* getContentManager() const { return contentManager; }
  quarl::u32 getLevelIndex() const { return levelIndex; }
  GLogosConfig* getLogosConfig() const { return logosConfig; }
  quarl::s32 getFrameTimeMs() const { return frameTimeMs; }
  quarl::CQuarlDeviceWin32* getDevice() const { return device; }
  const quarl::recti& getLeftBar() const { return leftBar; }
  const quarl::recti& getRightBar() const { return rightBar; }

  void collectGarbage();
  void addAtlasCollection(quarl::content::CAtlasTextureCollection* collection);
  void addFont(quarl::content::CFontBase* font);
  void fitViewport();

private:
  quarl::u32 levelIndex;
  quarl::vector2df designSize;
  quarl::recti leftBar;
  quarl::recti rightBar;
  quarl::core::CTaskScheduler* taskScheduler;
  quarl::core::CTaskScheduler* levelTaskScheduler;
  quarl::scene::CSceneManager* sceneManager;
  quarl::scene::CSceneManager* levelSceneManager;
  quarl::content::CContentManager* contentManager;
  GLogosConfig* logosConfig;
  quarl::array<quarl::content::CAtlasTextureCollection*> atlasCollections;
  quarl::array<quarl::content::CFontBase*> fonts;
  quarl::s32 frameTimeMs;
  bool renderEnabled;
  quarl::stringc typedKeys;
  bool releasePending;
  quarl::CQuarlDeviceWin32* device;
};

// The one controller, set during init.
GGameController* getGameController();

// Installs the engine's creators the game uses (drivers, managers, processors).
void installGameServices();

// The program: exit code 0 or 1.
int runGame(int argc, char** argv);

}  // namespace game
