// A statistics overlay for tuning: a text in the top-left corner with the frame rate, the
// last update step and the quads of the last frame, rewritten on every update.
#pragma once

#include "game/scenes/BaseScene.h"

namespace quarl::scene {
class CTextNode;
}

namespace game {

// What the overlay shows; only when a video driver exists.
struct SFrameStatistics {
  quarl::s32 framesPerSecond;
  quarl::u32 frameTimeMs;
  quarl::u32 trianglesLastFrame;
};

class GDebugStatsScene : public GBaseScene {
public:
  GDebugStatsScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  // Drops the text.
  ~GDebugStatsScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;

  // The arriving overlay makes its text the first time and keeps it for later arrivals.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;

  // "fps: F\nms:M\nQ" with Q the quads (two triangles each) of the last frame.
  bool run(quarl::u32 elapsedMs) override;

  quarl::scene::CTextNode* getStatisticsText() const { return statisticsText; }

protected:
  // The figures of the game's video driver and update step; false without a driver.
  virtual bool readFrameStatistics(SFrameStatistics& out) const;

private:
  void makeStatisticsText();

  // One reference.
  quarl::scene::CTextNode* statisticsText;
};

}  // namespace game
