// One level's settings from "scenes/LevelConfiguration<N>.xml": start money, energy and
// weather stock, the weather-shop buttons offered, the three medal time marks, the wood and
// stone panel switch and the objectives, on top of the values every level file may set.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "game/app/ConfigurationBase.h"

namespace game {

class GPriceInfo : public virtual quarl::IReferenceCounted {
public:
  GPriceInfo(quarl::f32 first, quarl::f32 second, quarl::f32 third) : first(first), second(second), third(third) {}

  quarl::f32 getFirst() const { return first; }
  quarl::f32 getSecond() const { return second; }
  quarl::f32 getThird() const { return third; }

private:
  quarl::f32 first;
  quarl::f32 second;
  quarl::f32 third;
};

class GLevelConfiguration : public GConfigurationBase {
public:
  GLevelConfiguration();
  ~GLevelConfiguration() override;

  // Also appends the fixed records of both price tables, once per call.
  void readProperties(const quarl::CPropertyCollection& properties) override;

  // 0 hides the wood and stone counters of the level's interface.
  quarl::s32 getWoodStonePanel() const { return woodStonePanel; }
  bool hasFactory() const { return factory; }
  // Medal time marks in ms: bronze, gold and silver.
  quarl::f32 getLevelTiming() const { return levelTiming; }
  quarl::f32 getLevelTimingGold() const { return levelTimingGold; }
  quarl::f32 getLevelTimingSilver() const { return levelTimingSilver; }
  // Weather-shop button switches.
  quarl::s32 getCloudButton() const { return cloudButton; }
  quarl::s32 getSunButton() const { return sunButton; }
  quarl::s32 getWindButton() const { return windButton; }
  quarl::s32 getSnowButton() const { return snowButton; }
  quarl::s32 getRainButton() const { return rainButton; }
  quarl::s32 getPeremCloudyButton() const { return peremCloudyButton; }

  // Records not grabbed; the configuration holds one reference to each.
  const quarl::array<GPriceInfo*>& getFirstPriceTable() const { return firstPriceTable; }
  const quarl::array<GPriceInfo*>& getSecondPriceTable() const { return secondPriceTable; }

private:
  void appendPriceRecords();
  // The three medal marks, a mark the file does not give held below the file's lower ones.
  void readMedalMarks(const ConfigurationReader& reader);

  quarl::s32 woodStonePanel;
  bool factory;
  quarl::f32 levelTiming;
  quarl::f32 levelTimingGold;
  quarl::f32 levelTimingSilver;
  // Which marks a read file gave.
  struct {
    bool gold = false, silver = false, bronze = false;
  } givenMarks;
  quarl::s32 cloudButton;
  quarl::s32 sunButton;
  quarl::s32 windButton;
  quarl::s32 snowButton;
  quarl::s32 rainButton;
  quarl::s32 peremCloudyButton;
  quarl::array<GPriceInfo*> firstPriceTable;
  quarl::array<GPriceInfo*> secondPriceTable;
};

}  // namespace game
