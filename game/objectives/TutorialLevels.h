// The scripts of the eight tutorial levels. Each is a small state machine over the base's step
// and timer: update re-applies the current step's guidance on every run of the level, and
// onGameEvent takes the level's codes (see Tutorial.h for the operations).
#pragma once

#include "game/objectives/Tutorial.h"

namespace game {

// Buying and combining clouds, watering and sunning the corn farm, harvesting, the grape farm,
// the hammer and partly-cloudy weather; locks most of the interface and opens it step by step.
class MVTutorial_level1 : public MVTutorial {
public:
  MVTutorial_level1(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
  GFarmNode* getPointedBuilding() const { return pointedBuilding; }

private:
  bool stepDone[16];
  GFarmNode* pointedBuilding;
  // The closing message moves the text up once, however often it repeats.
  bool closingTextRaised;
};

// The sun station, its energy and the grape farm's upgrade; starts with a circle at the basket.
class MVTutorial_level2 : public MVTutorial {
public:
  MVTutorial_level2(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  ~MVTutorial_level2() override;
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
  GFarmNode* getPointedBuilding() const { return pointedBuilding; }
  quarl::scene::CSpriteNode* getCircle() const { return circle; }

private:
  bool stepDone[7];
  GFarmNode* pointedBuilding;
  quarl::scene::CSpriteNode* circle;
};

// The orange farm, then a message on buying one and one on the first weather on a swamp.
class MVTutorial_level3 : public MVTutorial {
public:
  MVTutorial_level3(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;

private:
  bool stepDone[3];
  GFarmNode* pointedBuilding;
};

// Timed messages on the broken road, the dam of stones and the lightning cloud.
class MVTutorial_level4 : public MVTutorial {
public:
  MVTutorial_level4(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
  GFarmNode* getPointedBuilding() const { return pointedBuilding; }

private:
  bool stepDone[3];
  GFarmNode* pointedBuilding;
};

// Timed messages on the mine and the wind station.
class MVTutorial_level5 : public MVTutorial {
public:
  MVTutorial_level5(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
  GFarmNode* getPointedBuilding() const { return pointedBuilding; }

private:
  bool stepDone[2];
  GFarmNode* pointedBuilding;
};

// The factory: two timed messages, then messages on harvesting and on the factory's work.
class MVTutorial_level7 : public MVTutorial {
public:
  MVTutorial_level7(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;

private:
  bool stepDone[4];
};

// The blind-rain cloud's picture in the tutor's bubble for a while.
class MVTutorial_level9 : public MVTutorial {
public:
  MVTutorial_level9(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
};

// The city's timing display, then the grape and orange farms.
class MVTutorial_level15 : public MVTutorial {
public:
  MVTutorial_level15(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  bool update(quarl::u32 elapsedMs) override;
  bool onGameEvent(quarl::s32 code) override;
  GFarmNode* getPointedBuilding() const { return pointedBuilding; }

private:
  bool stepDone[2];
  GFarmNode* pointedBuilding;
};

}  // namespace game
