// The city and the volcano: their variants, the wish draw, the mood bar rising after a weather
// and sinking by itself with its thresholds, the announced mood's cue, the upgrade panel, and the
// buildings placed "withCity" stopped and resumed by the mood as the level scene drives them.
#include "game/world/QuestCityNode.h"

#include <cmath>

#include "engine/core/Logger.h"
#include "tests/game/world/WeatherSiteFixture.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

using game::GQuestCityNode;

class QuestCityTest : public WeatherSiteFixture {
protected:
  GQuestCityNode* city(const char* templateName = "City", const vector3df& position = vector3df(600.0f, 200.0f, 3.0f)) {
    GQuestCityNode* made = new GQuestCityNode(nullptr, sceneNode, manager, levelNode(templateName, position));
    owned.push_back(made);
    return made;
  }
  static f32 filled(GQuestCityNode* c) { return look(c, "timing_full")->getBounds().x; }
  static std::string smiles(GQuestCityNode* c) {
    std::string text;
    for (const char* name : {"smile1", "smile2", "smile3"})
      if (shown(child(look(c, "smile"), name))) text += name;
    return text;
  }
  // A weather application from the drop to its end, then the rise in 16 ms updates.
  void feed(GQuestCityNode* c) {
    c->updateWeatherHint();
    c->update(8000);  // the bar stands still while the weather applies
    c->collectHarvest();
    for (int i = 0; i < 1000 && c->isMoodRising(); ++i) c->update(16);
    ASSERT_FALSE(c->isMoodRising());
  }
  // Sinks the bar to the width f (E = 100) in one update.
  void sinkTo(GQuestCityNode* c, f32 f) {
    const f32 ms = c->getMoodClock() - f * 1800.0f;
    ASSERT_GE(ms, 1.0f);
    c->update(static_cast<u32>(std::lround(ms)));
  }
};

TEST_F(QuestCityTest, TemplateNameChoosesCityOrVolcano) {
  struct Case {
    const char* templateName;
    const char* site;
    f32 width;
    f32 height;
    const char* suffix;
    const char* title;
    s32 anchorDrop;
    std::vector<std::string> wishes;
  };
  const Case cases[] = {
      {"City", "city", 280.0f, 265.0f, "_city", "%City%", 80, {"sun", "rain", "emptyCloud", "partlyCloudy"}},
      {"Volcano", "volcano", 262.0f, 139.0f, "_volcano", "%Volcano%", 30, {"rain", "emptyCloud"}},
      // Any other name is a volcano too.
      {"city", "volcano", 262.0f, 139.0f, "_volcano", "%Volcano%", 30, {"rain", "emptyCloud"}},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.templateName);
    GQuestCityNode* s = city(c.templateName, vector3df(600.5f, 200.7f, 3.0f));
    EXPECT_EQ(s->getQuestKind(), 13);
    EXPECT_EQ(std::string(s->getLevelIconName().c_str()), c.site);
    EXPECT_EQ(s->getBuildingNode()->getBounds(), vector3df(c.width, c.height, 0.0f));
    EXPECT_EQ(std::string(s->getBuildingNode()->getName().getName().c_str()),
              std::string(s->getNodeName().c_str()) + c.suffix);
    EXPECT_EQ(utf16ToUtf8(s->getDisplayName().c_str()), c.title);
    EXPECT_EQ(s->getAnchorPosition(), (vector2d<s32>{static_cast<s32>(600.5f + c.width / 2.0f), 200 + c.anchorDrop}));
    std::vector<std::string> wishes;
    for (u32 i = 0; i < s->getWantedWeathers().size(); ++i) wishes.push_back(s->getWantedWeathers()[i].c_str());
    EXPECT_EQ(wishes, c.wishes);
    EXPECT_FALSE(s->isGoodMood());
    EXPECT_EQ(s->getMood(), 1u);
    EXPECT_EQ(s->getAnnouncedMood(), 1u);
  }
  EXPECT_EQ(log.count(ELL_WARNING), 0u);
}

TEST_F(QuestCityTest, WishDrawStaysBelowTheCount) {
  struct Case {
    f32 drawn;
    u32 count;
    u32 index;
  };
  // A generator value that rounds to 1.0 gives the count itself.
  for (const Case& c : {Case{0.0f, 4, 0}, Case{0.99f, 4, 0}, Case{3.99f, 4, 3}, Case{4.0f, 4, 3}, Case{1.0f, 2, 1},
                        Case{2.0f, 2, 1}, Case{1.0f, 1, 0}, Case{0.0f, 0, 0}})
    EXPECT_EQ(game::wishIndexOf(c.drawn, c.count), c.index) << c.drawn << " of " << c.count;
}

TEST_F(QuestCityTest, EachWishShowsItsIconAndTakesOnlyItsWeather) {
  const game::WeatherKind kindOf[] = {game::WeatherSun, game::WeatherRainCloud, game::WeatherEmptyCloud,
                                      game::WeatherPartlyCloudy};
  GQuestCityNode* c = city();
  scene::CBaseNode* bubble = look(c, "bubble");
  for (int round = 0; round < 40; ++round) {
    c->collectHarvest();
    const s32 wish = c->getWeatherNeedIndex();
    ASSERT_GE(wish, 0);
    ASSERT_LT(wish, 4);
    EXPECT_EQ(icons(c), std::string(c->getWantedWeathers()[static_cast<u32>(wish)].c_str()));
    bubble->setVisible(true);
    for (game::WeatherKind kind = 0; kind <= game::WeatherBlindRain; ++kind)
      EXPECT_EQ(c->acceptsWeather(weather(kind)), kind == kindOf[wish]) << kind;
    bubble->setVisible(false);
    EXPECT_FALSE(c->acceptsWeather(weather(kindOf[wish])));
  }
}

TEST_F(QuestCityTest, NothingRunsBeforeTheFirstWeatherNorWhileOneApplies) {
  GQuestCityNode* c = city();
  // The template shows the first wish: the city takes sun at once.
  EXPECT_TRUE(c->acceptsWeather(weather(game::WeatherSun)));
  c->update(60000);
  EXPECT_EQ(c->getMoodClock(), 0.0f);
  EXPECT_EQ(smiles(c), "smile1");
  EXPECT_TRUE(cues.played.empty());
  c->updateWeatherHint();
  EXPECT_TRUE(c->isWeatherRunning());
  EXPECT_FALSE(lookShown(c, "bubble"));
  c->update(8000);
  EXPECT_EQ(filled(c), 0.0f);
  EXPECT_FALSE(c->isGoodMood());
}

TEST_F(QuestCityTest, FirstWishFromEmptyGivesAThirdAndASecondAtFortyGivesGoodMood) {
  GQuestCityNode* c = city();
  c->updateWeatherHint();
  EXPECT_EQ(c->getMoodClock(), 1.0f);
  EXPECT_EQ(c->getMoodClockLength(), 1000.0f);
  EXPECT_NEAR(c->getRiseTarget(), 100.0f / 3.0f, 1e-4);
  feed(c);
  EXPECT_NEAR(filled(c), 33.333f, 1e-3);
  EXPECT_NEAR(c->getMoodClock(), 60000.0f, 0.1f);
  EXPECT_EQ(c->getMoodClockLength(), 180000.0f);
  // Smileys and mood change only with the first sinking step.
  EXPECT_EQ(smiles(c), "smile1");
  c->update(16);
  EXPECT_EQ(smiles(c), "smile1");
  EXPECT_EQ(c->getMood(), 1u);
  EXPECT_TRUE(lookShown(c, "bubble"));
  EXPECT_FALSE(c->isGoodMood());

  // Let it rise once more to two thirds and sink back to 40.
  feed(c);
  sinkTo(c, 40.0f);
  EXPECT_NEAR(filled(c), 40.0f, 1e-3);
  const f32 clock = c->getMoodClock();
  c->updateWeatherHint();
  // The ratio stays: the rise runs sixty times faster.
  EXPECT_FLOAT_EQ(c->getMoodClock(), clock / 60.0f);
  EXPECT_FLOAT_EQ(c->getMoodClockLength(), 3000.0f);
  EXPECT_NEAR(c->getRiseTarget(), 73.333f, 1e-3);
  feed(c);
  EXPECT_NEAR(filled(c), 73.333f, 1e-3);
  // 180000 / (100 / F)
  EXPECT_NEAR(c->getMoodClock(), 132000.0f, 0.1f);
  c->update(16);
  EXPECT_EQ(c->getMood(), 3u);
  EXPECT_EQ(smiles(c), "smile3");
  EXPECT_FALSE(lookShown(c, "bubble"));
  EXPECT_TRUE(c->isGoodMood());
}

TEST_F(QuestCityTest, SinkingBarCrossesTheMoodThresholds) {
  GQuestCityNode* c = city();
  feed(c);
  feed(c);
  feed(c);  // 33.3, 66.7, then 100 (the target is capped)
  EXPECT_NEAR(filled(c), 100.0f, 1e-3);
  EXPECT_EQ(c->getRiseTarget(), 100.0f);
  struct Case {
    f32 f;
    bool bubble;
    const char* smile;
    u32 mood;
    bool good;
  };
  // F < 2E/3 shows the bubble and smile2, F < E/3 smile1, good at F >= E/2.
  const Case cases[] = {
      {99.0f, false, "smile3", 3, true},   {66.7f, false, "smile3", 3, true}, {66.6f, true, "smile2", 2, true},
      {50.05f, true, "smile2", 2, true},   {49.95f, true, "smile2", 2, false}, {33.4f, true, "smile2", 2, false},
      {33.3f, true, "smile1", 1, false},   {0.5f, true, "smile1", 1, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.f);
    sinkTo(c, k.f);
    EXPECT_NEAR(filled(c), k.f, 2e-3);
    EXPECT_EQ(lookShown(c, "bubble"), k.bubble);
    EXPECT_EQ(smiles(c), k.smile);
    EXPECT_EQ(c->getMood(), k.mood);
    EXPECT_EQ(c->isGoodMood(), k.good);
  }
  // Empty: the clock stops at 0 and the look keeps its last state.
  c->update(2000);
  EXPECT_EQ(c->getMoodClock(), 0.0f);
  EXPECT_NEAR(filled(c), 0.5f, 2e-3);
  c->update(5000);
  EXPECT_EQ(smiles(c), "smile1");
  EXPECT_TRUE(c->acceptsWeather(weather(c->getWeatherNeedIndex() == 0   ? game::WeatherSun
                                        : c->getWeatherNeedIndex() == 1 ? game::WeatherRainCloud
                                        : c->getWeatherNeedIndex() == 2 ? game::WeatherEmptyCloud
                                                                       : game::WeatherPartlyCloudy)));
  // A sliver left on an empty clock: the bar restarts from almost nothing.
  c->updateWeatherHint();
  EXPECT_EQ(c->getMoodClock(), 1.0f);
  EXPECT_NEAR(c->getRiseTarget(), 100.0f / 3.0f + 0.5f, 2e-3);
}

TEST_F(QuestCityTest, FullBarLosesOneUnitPer1800Ms) {
  GQuestCityNode* c = city();
  feed(c);
  feed(c);
  feed(c);
  c->update(16);
  const f32 start = filled(c);
  for (int i = 1; i <= 5; ++i) {
    c->update(1800);
    EXPECT_NEAR(filled(c), start - static_cast<f32>(i), 1e-3);
  }
}

TEST_F(QuestCityTest, MoodChangeIsAnnouncedAtTheNextUpdateByTheCityOnly) {
  for (const char* templateName : {"City", "Volcano"}) {
    SCOPED_TRACE(templateName);
    cues.played.clear();
    GQuestCityNode* c = city(templateName);
    feed(c);
    feed(c);
    feed(c);  // a full bar
    c->update(16);
    EXPECT_EQ(c->getMood(), 3u);
    EXPECT_EQ(c->getAnnouncedMood(), 1u);
    c->update(16);
    EXPECT_EQ(c->getAnnouncedMood(), 3u);
    sinkTo(c, 60.0f);
    EXPECT_EQ(c->getMood(), 2u);
    EXPECT_EQ(c->getAnnouncedMood(), 3u);
    c->update(1);
    EXPECT_EQ(c->getAnnouncedMood(), 2u);
    const bool isCity = std::string(templateName) == "City";
    const std::vector<std::string> expected =
        isCity ? std::vector<std::string>{"Good_mood", "Normal_mood"} : std::vector<std::string>{};
    EXPECT_EQ(cues.played, expected);
  }
}

TEST_F(QuestCityTest, PanelShowsTitleIconAndMoodWithTheAnnouncedCueOnce) {
  for (const char* templateName : {"City", "Volcano"}) {
    SCOPED_TRACE(templateName);
    cues.played.clear();
    GQuestCityNode* c = city(templateName);
    select(c);
    EXPECT_EQ(textOf(child(upgrade(), "object_name")), templateName[0] == 'C' ? "%City%" : "%Volcano%");
    EXPECT_TRUE(shown(child(upgrade(), "object_name")));
    EXPECT_TRUE(shown(child(upgrade(), "icon")));
    EXPECT_EQ(siteIcons(), templateName[0] == 'C' ? "city" : "volcano");
    for (const char* name : {"progress", "progress_full", "upgrading_text"})
      EXPECT_TRUE(shown(child(upgrade(), name))) << name;
    EXPECT_EQ(textOf(child(upgrade(), "upgrading_text")), "%MoodText%");
    const std::vector<std::string> expected =
        templateName[0] == 'C' ? std::vector<std::string>{"Bad_mood:once"} : std::vector<std::string>{};
    EXPECT_EQ(cues.played, expected);
    EXPECT_EQ(shown(child(upgrade(), "upgr_button")), false);
  }
}

// The panel's bar shows the mood the city has: empty before the first feeding, a third after it.
TEST_F(QuestCityTest, PanelBarShowsTheMoodItHas) {
  GQuestCityNode* c = city();
  const f32 width = child(upgrade(), "progress")->getBounds().x;
  scene::CBaseNode* full = child(upgrade(), "progress_full");
  select(c);
  EXPECT_EQ(full->getBounds().x, 0.0f);
  feed(c);
  select(c);
  EXPECT_NEAR(full->getBounds().x, width / 3.0f, 1e-3);
}

// The level scene's update: the city first, then the "withCity" buildings by its mood.
class CityScenarioTest : public QuestCityTest {
protected:
  void levelUpdate(GQuestCityNode* c, const std::vector<game::GFarmNode*>& buildings, u32 ms) {
    c->update(ms);
    const bool good = c->isGoodMood();
    for (game::GFarmNode* b : buildings) {
      if (!b->isAffectedByCity()) continue;
      if (good)
        b->resumeWork();
      else
        b->stopWork();
    }
  }
};

TEST_F(CityScenarioTest, CityMoodStopsAndResumesTheWithCityFarm) {
  loadConfig(needs("CornFarmWeather", {"rain", "rain", "sun", "sun"}));
  GQuestCityNode* c = city();
  game::GFarmNode* bound = farm(0, "cornfarm0", vector3df(100.0f, 300.0f, 2.0f), {"withCity"});
  game::GFarmNode* unbound = farm(0, "cornfarm0", vector3df(300.0f, 300.0f, 2.0f));
  buy(bound);
  buy(unbound);
  const std::vector<game::GFarmNode*> buildings{bound, unbound};
  levelUpdate(c, buildings, 16);
  EXPECT_TRUE(bound->isMoodMarkShown());
  EXPECT_FALSE(lookShown(bound, "bubble"));
  EXPECT_FALSE(unbound->isMoodMarkShown());

  // Two wishes met: above half, the farm works again.
  for (int i = 0; i < 2; ++i) {
    c->updateWeatherHint();
    levelUpdate(c, buildings, 8000);
    c->collectHarvest();
    while (c->isMoodRising()) levelUpdate(c, buildings, 16);
  }
  levelUpdate(c, buildings, 16);
  EXPECT_TRUE(c->isGoodMood());
  EXPECT_FALSE(bound->isMoodMarkShown());
  EXPECT_TRUE(lookShown(bound, "bubble"));

  // Below half it stands still again: 66.67 to 50 takes 30000 ms.
  for (int i = 0; i < 30; ++i) levelUpdate(c, buildings, 1000);
  EXPECT_FALSE(c->isGoodMood());
  EXPECT_TRUE(bound->isMoodMarkShown());
  EXPECT_FALSE(unbound->isMoodMarkShown());
}

}  // namespace
}  // namespace quarl::test
