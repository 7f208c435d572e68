// The node, state and cue names the buildings look up, interned once so that the per-update
// paths compare ids and allocate nothing.
#pragma once

#include "engine/core/NameRegistry.h"

namespace game {

struct BuildingNames {
  BuildingNames();

  quarl::NameId CollectButton, SellButton, OverworkButton, bg, overwork_bubble;
  quarl::NameId timing_empty, timing_full, front, behind, upgradeState;
  quarl::NameId lock, lockA, NewState1, Can_buy;
  quarl::NameId bubble, workers, station, indicator, indicator_close, close, hover;
  quarl::NameId visibleState, Move, Hit;
  quarl::NameId moneyAnim, MoneyBurst, moneyText, text;
  quarl::NameId harv, overwork, energy_text;
  quarl::NameId withFactory, withCity, withTruck;
  // "num1" .. "num5" at their digit; num[0] is no name.
  quarl::NameId num[6];
};

const BuildingNames& names();

}  // namespace game
