// The scripts of the eight tutorial levels. Each is a small state machine over the base's step
// and timer: update re-applies the current step's guidance on every run of the level, and
// onGameEvent takes the level's codes (see Tutorial.h for the operations).
#pragma once

#include "game/app/HudLayout.h"
#include "game/objectives/Tutorial.h"

namespace game {

// Below the plates of the interface's cloud and sun buttons, the first and third of the shop in
// the levels that point at them.
const quarl::vector3df kCloudButton(hud::kShopFirstButtonX + 35.0f, 70.0f, 2000.0f);
const quarl::vector3df kSunButton(hud::kShopFirstButtonX + 2.0f * hud::kShopButtonStep + 35.0f, 70.0f, 2000.0f);

// What the step scripts keep beside the base: a flag for each step that can be completed, all
// false at first, and the building the current step points at.
template <int Steps>
class MVStepTutorial : public MVTutorial {
public:
  GFarmNode* getPointedBuilding() const { return pointedBuilding; }

protected:
  MVStepTutorial(quarl::s32 level, const quarl::ContentKey* key, quarl::scene::CBaseNode* parent,
                 quarl::scene::CSceneManager* manager)
      : MVTutorial(key, parent, manager) {
    levelNumber = level;
  }

  bool stepDone[Steps] = {};
  GFarmNode* pointedBuilding = nullptr;
};

// Buying and combining clouds, watering and sunning the corn farm, harvesting, the grape farm,
// the hammer and partly-cloudy weather; locks most of the interface and opens it step by step.
class MVTutorial_level1 : public MVStepTutorial<16> {
public:
  MVTutorial_level1(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;

private:
  // The closing message moves the text up once, however often it repeats.
  bool closingTextRaised = false;
};

// The sun station, its energy and the grape farm's upgrade; starts with a circle at the basket.
class MVTutorial_level2 : public MVStepTutorial<7> {
public:
  MVTutorial_level2(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~MVTutorial_level2() override;
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
  quarl::scene::CSpriteNode* getCircle() const { return circle; }

private:
  quarl::scene::CSpriteNode* circle;
};

// The orange farm, then a message on buying one and one on the first weather on a swamp.
class MVTutorial_level3 : public MVStepTutorial<3> {
public:
  MVTutorial_level3(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
};

// Timed messages on the broken road, the dam of stones and the lightning cloud.
class MVTutorial_level4 : public MVStepTutorial<3> {
public:
  MVTutorial_level4(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
};

// Timed messages on the mine and the wind station.
class MVTutorial_level5 : public MVStepTutorial<2> {
public:
  MVTutorial_level5(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
};

// The factory: two timed messages, then messages on harvesting and on the factory's work. It
// points at no building.
class MVTutorial_level7 : public MVStepTutorial<4> {
public:
  MVTutorial_level7(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
};

// The melon farm asks for blind rain: a timed message with the picture of its making beside
// it and an arrow at the farm.
class MVTutorial_level9 : public MVStepTutorial<1> {
public:
  MVTutorial_level9(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
};

// The city's timing display, then the grape and orange farms.
class MVTutorial_level15 : public MVStepTutorial<2> {
public:
  MVTutorial_level15(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
};

}  // namespace game
