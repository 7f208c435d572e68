// The level scene: builds a level from its scene and configuration files, shows its HUD, takes
// the player's presses and drags, runs its clock and ends with a result.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"
#include "game/app/HudLayout.h"
#include "game/scenes/BaseScene.h"

namespace quarl::scene {
class CBaseNode;
class CControlNode;
class CSceneNode;
class CSpriteNode;
class CTextNode;
}  // namespace quarl::scene

namespace game {

class GFarmNode;
class GFactoryNode;
class GGameConfiguration;
class GLevelConfiguration;
class GQuestCityNode;
class GQuestCowNode;
class GQuestForestNode;
class GQuestMineNode;
class GQuestObjectNode;
class GTruckNode;
class GWeatherNode;
class ILevelTutorial;

class GMainGameScene : public GBaseScene {
public:
  // The level's play field ends above the HUD strip.
  static constexpr quarl::f32 kFieldBottom = hud::kFieldBottom;
  static constexpr quarl::f32 kFirstWeatherDepth = 100.0f;
  static constexpr quarl::f32 kWeatherDepthStep = 0.1f;
  // A weather being applied sits here, the lowest a weather ever stands.
  static constexpr quarl::f32 kAppliedWeatherDepth = hud::kWeatherDepthFloor;
  static_assert(kAppliedWeatherDepth <= kFirstWeatherDepth);
  // The hammer's place on the top bar, between the shop and the menu buttons, clear of the clock.
  static constexpr quarl::f32 kBreakerX = hud::kBreakerX, kBreakerY = 0.0f, kBreakerZ = 1000.0f;
  // The level lies under every scene opened over it (the briefing, the game menu, the options
  // and the results stand at depths 5 to 30), though its own parts reach 5000 (the pointer).
  static constexpr quarl::f32 kLevelDepth = -10000.0f;

  // Reads the level's and the game's configuration files; the level is built on its first arrival.
  GMainGameScene(const quarl::ContentKey* key, quarl::scene::CBaseNode* parent, quarl::scene::CSceneManager* manager);
  // Releases every object the build made; the interface scene loses its children.
  ~GMainGameScene() override;

  static const quarl::stringw& staticTypeName();

  quarl::scene::CBaseNode* clone(quarl::scene::CBaseNode* newParent, quarl::scene::CSceneManager* manager) override;
  const quarl::stringw& getTypeName() const override;
  const quarl::stringw& getClassName() const override;
  quarl::s32 getTypeId() const override;
  bool isKindOf(quarl::s32 classId) const override;
  void onLoaded() override;

  // Losing the focus opens the help panel with the pause text and pauses the level; getting it
  // back leaves it paused until the player closes the panel.
  bool OnEventSystemFlowActivate(quarl::CEventSystemFlowWindowActivate* event) override;
  // The first arrival builds the level; every arrival refreshes the field bounds and the cursor
  // choice.
  bool OnEventSceneTransitionStarted(quarl::CEventSceneTransitionStarted* event) override;
  // A focus event that reaches the level ends here.
  bool OnEventNodeFocused(quarl::CEventNodeFocusNotify* event) override;

  // What the objectives and the tutorials read of the running level. Virtual so that their
  // tests can stand a fake level in.
  virtual quarl::u32 getMoney() const;
  virtual quarl::u32 getEnergy() const;
  // Crops in the order corn, grape, orange, wheat, melon, banana, ananas, coffe.
  virtual quarl::u32 getSoldCount(quarl::u32 crop) const;
  // One counter of the truck's cargo counters, one byte of its quest flags.
  virtual quarl::u32 getCargoCount(quarl::u32 entry) const;
  virtual bool hasQuest(quarl::u32 entry) const;
  // False on a level without a city (or volcano), or without a mine.
  virtual bool isCityInGoodMood() const;
  virtual bool isMineBought() const;
  // The highest upgrade level (0 not bought .. 4) among the level's buildings of a type, 0
  // when it has none.
  virtual quarl::u32 getMaxCornUpgradeLevel() const;
  virtual quarl::u32 getMaxGrapeUpgradeLevel() const;
  virtual quarl::u32 getMaxOrangeUpgradeLevel() const;
  virtual quarl::u32 getMaxWheatUpgradeLevel() const;
  virtual quarl::u32 getMaxMelonUpgradeLevel() const;
  virtual quarl::u32 getMaxBananaUpgradeLevel() const;
  virtual quarl::u32 getMaxAnanasUpgradeLevel() const;
  virtual quarl::u32 getMaxCoffeUpgradeLevel() const;
  virtual quarl::u32 getMaxSunStationUpgradeLevel() const;
  virtual quarl::u32 getMaxWindStationUpgradeLevel() const;
  virtual quarl::u32 getMaxLightningStationUpgradeLevel() const;
  // The lowest upgrade level over all farms and stations, 10 when there are none.
  virtual quarl::u32 getMinUpgradeLevel() const;
  virtual quarl::u32 getObjectiveCount() const;
  virtual quarl::u32 getCompletedObjectiveCount() const;
  virtual bool isProductSent() const;
  virtual quarl::scene::CSceneNode* getInterfaceScene() const;
  // Not grabbed; null when the level has none of the type.
  virtual GFarmNode* findBuildingByType(quarl::s32 buildingType) const;
  virtual GQuestObjectNode* findQuestSiteByType(quarl::s32 buildingType) const;
  // The sprite position of the first (or last) weather of a kind, (-100, 100, 100) without one.
  virtual void getWeatherPosition(quarl::vector3df& out, quarl::s32 weatherKind, bool first) const;
  virtual void setUpgradesDisabled(bool disabled);
  virtual void showBuildingBubbles(bool show);

  // The building nodes, the panel buttons, ready harvests, active sites and every collect
  // button take the hit flag.
  void setBuildingsHittable(bool hittable);
  // The visible field from the level scene manager's fit; the weathers follow.
  void updateFieldBounds();

  // The level build of the first arrival.
  void buildLevel();

  // Building panel: the weather icons a building asks for, with the steps already met marked.
  void showWeatherNeeds(GFarmNode* building);
  // The hint of what a drop of held on target would make; true when it has just been filled.
  bool showCombineBubble(GWeatherNode* held, GWeatherNode* target);
  // Splits WeatherToSplit into its two parts, drifting apart from where it was.
  void splitWeather();
  // A new weather of a kind under the field at the next free depth, appended to Weathers.
  GWeatherNode* addWeather(quarl::s32 weatherKind);

  // HUD: the task panel once per build, then the poll on every run of the level.
  void setupTaskPanel();
  void pollObjectives();
  // HUD: the weather shop once per build; the timing bar and the hover highlights per run.
  void setupWeatherShop();
  void updateTimingBar(quarl::u32 dt);
  void updateHoverHighlights();

  // Pointer tests in design units (the cursor truncated to integers), edges included.
  bool isCursorOverNode(quarl::scene::CBaseNode* node) const;
  bool isCursorOverWeather(quarl::scene::CBaseNode* weatherSprite) const;
  // True when p lies on or outside the edge from p0 to p1 (corners walked clockwise, y down).
  static bool isOutsideEdge(const quarl::vector2di& p0, const quarl::vector2di& p1, const quarl::vector2di& p);
  // While a weather is held: pushes the cursor 2 px back towards the field; true when it moved it.
  bool keepCursorInField();
  // Pushes the cursor 3 px off the weather shop's background.
  void keepCursorOffShopPanel();
  // The corners of the weather shop's background (the board for the level's button count).
  void shopPanelCorners(quarl::vector2di& topLeft, quarl::vector2di& bottomRight) const;
  // The cursor in design units, truncated.
  quarl::vector2di cursorInDesignUnits() const;

  // --- Data model, in declaration order ---
  bool UseOwnCursor;
  quarl::u32 FireworkTimer1;
  quarl::u32 FireworkTimer2;
  quarl::u32 FireworkTimer3;
  quarl::u32 FireworkTimer4;
  quarl::scene::CSpriteNode* BasketSprite;  // found
  quarl::scene::CSpriteNode* PointerSprite;  // owned
  quarl::u32 CompletedTime;
  bool NeedsBuild;
  quarl::f32 FieldLeft;
  quarl::f32 FieldRight;
  quarl::f32 FieldTop;
  quarl::f32 FieldBottom;
  quarl::u32 WeatherButtonCount;
  ILevelTutorial* Tutorial;  // owned
  quarl::scene::CBaseNode* MinePanelNode;  // owned
  quarl::u32 CompletedObjectiveCount;
  GQuestForestNode* Forest;
  GQuestCityNode* City;
  GQuestCowNode* Cow;
  GQuestMineNode* Mine;
  GWeatherNode* WeatherToSplit;
  quarl::u32 SplitTimer;
  quarl::u32 SoldCorn;
  quarl::u32 SoldGrape;
  quarl::u32 SoldOrange;
  quarl::u32 SoldWheat;
  quarl::u32 SoldBanana;
  quarl::u32 SoldAnanas;
  quarl::u32 SoldMelon;
  quarl::u32 SoldCoffe;
  quarl::scene::CBaseNode* TutorNode;  // found
  quarl::s32 LastReleaseTime;
  quarl::vector2di LastReleasePoint;
  GWeatherNode* LastReleasedWeather;
  GTruckNode* Truck;  // owned
  quarl::array<GQuestObjectNode*> Quests;  // each owned
  GFactoryNode* Factory;
  quarl::f32 SceneScale;
  quarl::f32 WeatherDepth;
  quarl::f32 AppliedWeatherDepth;
  quarl::f32 LevelTime;
  quarl::f32 MedalSpan;
  quarl::f32 MedalTimeLeft;
  quarl::scene::CSpriteNode* MedalBar;  // found
  quarl::scene::CSpriteNode* BronzeMark;  // found
  quarl::scene::CBaseNode* Breaker;  // owned
  quarl::scene::CBaseNode* CombiEffect;  // owned
  bool Paused;
  GGameConfiguration* GameConfig;  // owned
  GLevelConfiguration* LevelConfig;  // owned
  quarl::u32 CloudPrice;
  quarl::u32 SunPrice;
  quarl::u32 WindPrice;
  quarl::u32 SnowPrice;
  quarl::u32 RainPrice;
  quarl::u32 PeremCloudyPrice;
  quarl::s32 StartEmptyClouds;
  quarl::s32 StartRainClouds;
  quarl::s32 StartLightningClouds;
  quarl::s32 StartSuns;
  quarl::s32 StartWinds;
  quarl::scene::CBaseNode* CombineBubble;  // owned
  bool CombineBubbleShown;
  quarl::scene::CSceneNode* Interface;  // found
  quarl::array<quarl::scene::CBaseNode*> UpgradePanelNodes;  // found
  GFarmNode* SelectedBuilding;
  quarl::array<GFarmNode*> Buildings;  // each owned
  quarl::array<GWeatherNode*> Weathers;  // each owned
  GWeatherNode* HeldWeather;
  GWeatherNode* CombineTarget;
  quarl::scene::CTextNode* MoneyText;  // found
  quarl::scene::CTextNode* EnergyText;  // found
  quarl::u32 Money;
  quarl::u32 Energy;
  // Nothing in this game sends products away; the objectives read it as false.
  bool productsSent;

  // Presses, drag and drop, the update task

  // The node-pressed handler: help panel, buildings and sites, the panel button, the weather
  // shop, the menu, the factory, resource and mine buttons, construction, in that order.
  bool OnEventNodePressed(quarl::CEventNodePressedNotify* event) override;
  // No click sound in a level.
  bool OnEventNodePressStarted(quarl::CEventNodeClickNotify* event) override;
  // A pressed ripe harvest is collected, a pressed free weather picked up.
  bool OnEventNodeHovered(quarl::CEventNodeHoverNotify* event) override;
  bool OnEventNodePress(quarl::CEventNodePress* event) override;
  bool OnEventScenePress(quarl::CEventNodePressed* event) override;
  // Drags the held weather.
  bool OnEventMouseInputMove(quarl::CEventMouseInputMove* event) override;
  // A press on empty ground closes the help and the building panel.
  bool OnEventMouseInputLMouseDown(quarl::CEventMouseInputLMouseDown* event) override;
  // Drops the held weather: split, sale, building, site, combination or back into the sky.
  bool OnEventMouseInputLMouseUp(quarl::CEventMouseInputLMouseUp* event) override;
  // Escape opens the game menu.
  bool OnEventKeyInputUp(quarl::CEventKeyInputUp* event) override;
  bool OnEventMouseInputLDoubleClick(quarl::IEvent* event) override;
  bool OnEventMouseInputRMouseUp(quarl::CEventMouseInputRMouseUp* event) override;
  // The update task: the level clock and everything it drives, then the level end.
  bool run(quarl::u32 elapsedMs) override;

  // Takes a ripe harvest of Buildings[index] (a building without one is left alone).
  void collectBuildingHarvest(quarl::u32 index);
  // The help panel is the level's pause.
  void openHelpPanel();
  void closeHelpPanel();
  void closeBuildingPanel();
  // Frees the held weather at p and sends it off by the field's edges; let go over the shop,
  // it is set down below the shop's board.
  void releaseHeldWeather(const quarl::vector2di& p);
  // Takes Weathers[index] out of the list and the field and releases it; every member that
  // pointed at it is cleared.
  void discardWeather(quarl::u32 index);

  struct WeatherCombination {
    // -1: the two kinds do not combine.
    quarl::s32 kind;
    // Tutorial code of the combination, 0 for none.
    quarl::s32 tutorialEvent;
  };
  static WeatherCombination combinationOf(quarl::s32 heldKind, quarl::s32 targetKind, quarl::u32 levelIndex);
  // 1 gold, 2 silver, 3 bronze, 4 none, each time mark included.
  static quarl::s32 medalFor(quarl::f32 levelTime, const GLevelConfiguration& config);
  // The design-unit point of a window position, truncated.
  static quarl::vector2di dropPoint(quarl::s32 windowX, quarl::s32 windowY);
  static bool isStationType(quarl::s32 buildingType);

  // The results scene is asked for once, whether it loads or not.
  bool ResultsOpened = false;
  // Reused by the per-run number texts.
  quarl::stringw NumberText;

private:
  quarl::scene::CBaseNode* hudNode(const quarl::NameId& name) const;
  quarl::scene::CBaseNode* panelNode(const quarl::NameId& name) const;
  quarl::scene::CBaseNode* upgradeButtonPart(const quarl::NameId& name) const;
  bool tellTutorial(quarl::s32 code);
  void setUpgradeButtonEnabled(bool enabled);
  void showLevelIcon(GFarmNode* building, bool shown);
  void setPanelNodesVisible(bool shown);
  void setUpgradeProgressVisible(bool shown);
  void showUpgradingPanel();
  void fillHarvestLook(GFarmNode* building);
  void showPanelPrices(GFarmNode* building);
  void setSelection(GFarmNode* building);
  void leaveSelection();
  void selectBuilding(GFarmNode* building);
  void selectSite(GQuestObjectNode* site);
  void sendHarvestToFactory(GFarmNode* building);
  bool pressUpgradeButton();
  void collectResource(quarl::scene::CBaseNode* button, quarl::u32 counter, quarl::u32 amount, const quarl::NameId& cue);
  bool pressMineButton(quarl::scene::CBaseNode* button);
  void pressConstructionButton(quarl::scene::CBaseNode* button);
  // Whether the node is one of the field's pictures rather than the HUD's or a weather's.
  bool isFieldGround(const quarl::scene::CBaseNode* node);
  bool buyWeather(const quarl::NameId& button);
  void openGameMenu();
  void pickUpWeather(GWeatherNode* weather, quarl::scene::CBaseNode* pressed);
  void applyHeldWeatherToBuilding(quarl::u32 index);
  void sellHeldWeather();
  void hoverWeathers();
  void hoverBuildings();
  void hoverSites();
  void followCombineTarget();
  void refreshSelectedPanel();
  void completeBuildingUpgrade(GFarmNode* building);
  void endWeatherApplication(GWeatherNode* weather);
  void celebrate(quarl::u32 dt);
  void openResults();
  void writeNumber(quarl::scene::CBaseNode* node, quarl::s64 value);
};

}  // namespace game
