// The buildings' interned names.
#include "game/buildings/BuildingNames.h"

#include "engine/core/String.h"

namespace game {

using quarl::NameId;

// Each member is interned once here; num[0] stays a default NameId so that num[k] holds "numk" for
// k from 1 to 5.
BuildingNames::BuildingNames()
    : CollectButton("CollectButton"),
      SellButton("SellButton"),
      OverworkButton("OverworkButton"),
      bg("bg"),
      overwork_bubble("overwork_bubble"),
      timing_empty("timing_empty"),
      timing_full("timing_full"),
      front("front"),
      behind("behind"),
      upgradeState("upgradeState"),
      lock("lock"),
      lockA("lockA"),
      NewState1("NewState1"),
      Can_buy("Can_buy"),
      bubble("bubble"),
      workers("workers"),
      station("station"),
      indicator("indicator"),
      indicator_close("indicator_close"),
      close("close"),
      hover("hover"),
      visibleState("visibleState"),
      Move("Move"),
      Hit("Hit"),
      moneyAnim("moneyAnim"),
      MoneyBurst("MoneyBurst"),
      moneyText("moneyText"),
      text("text"),
      harv("harv"),
      overwork("overwork"),
      energy_text("energy_text"),
      withFactory("withFactory"),
      withCity("withCity"),
      withTruck("withTruck"),
      num{NameId(), NameId("num1"), NameId("num2"), NameId("num3"), NameId("num4"), NameId("num5")} {}

// Built on the first call as a function-local static, which C++ initialises once even under
// concurrent first calls; every later call returns the same instance.
const BuildingNames& names() {
  static const BuildingNames instance;
  return instance;
}

}  // namespace game
