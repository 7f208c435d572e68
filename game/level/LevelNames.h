// The node, state and cue names the level's presses, drags and update task look up, interned once
// so that the per-run paths compare ids and allocate nothing; and the few node helpers they share.
#pragma once

#include "engine/core/NameRegistry.h"
#include "engine/scene/BaseNode.h"

namespace game {

struct LevelNames {
  LevelNames();

  // HUD
  quarl::NameId help_button, helpPanel, helpPanelWeather, pause_text, open, close;
  quarl::NameId upgrade, icon, progress, progress_full, upgrading_text, object_name, upgr_button, bg, bg_dark,
      text, text_center, upgr_money, upgr_energy, harv_price, money, energy, harv_image, type_harv_text, harv_text,
      income_count_text, income_text, level_count_text, energy_arrow, moveState, arrow;
  quarl::NameId menu_button, buy_cloud, buy_sun, buy_wind, buy_rain, buy_partly_cloudy;
  quarl::NameId FactoryCollectButton, CollectForestButton, CollectStonesButton, CollectWoodButton,
      MineCollectButton, MineStartButton, MineBuyButton, ConstructRoadButton, ConstructBridgeButton;
  quarl::NameId stone_text, stone_image, moneyText, image;
  quarl::NameId salut, salut1, salut2, salut3, salut4, NewState1, mine_count, wood_count;
  quarl::NameId hover, bubble, hummer, MoneyBurst, back, front, run, active, workState, defaultState;
  quarl::NameId Move, AutoMove, Hit;
  // Dictionary keys
  quarl::NameId UpgrText, BuyFarm, UpgrFarm;
  // Cues
  quarl::NameId Help_paper, Click_close_farm, Click_station, Click_farm, Collect_electric, Collect_harv,
      Buy_building, Upgrade, Collect_wood, Collect_stone, Buy_weather, Buy_weather_sun, Buy_weather_wind,
      Buy_weather_rain, ButtonClick, Catch_weather, Delete_weather, Combi_weather, Passed, Break_weather,
      Finish_upgrade, Electric, Harvest;
  quarl::NameId NavFrom, NavTo;
};

const LevelNames& levelNames();

// The hit flag set on a node when it is there.
void setNodeHittable(quarl::scene::CBaseNode* node, bool hittable);

}  // namespace game
