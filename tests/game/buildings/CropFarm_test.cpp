// The crop farms' shared design: set-up from the level node and the configuration rows, the
// member values of the eight crops, the need cycle told on the ananas farm, the ripe harvest and
// its collection, the factory, city and truck flags, the workers and the halfway look.
#include "game/buildings/CropFarmNode.h"

#include <tuple>

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/Utf.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/ui/TextNode.h"
#include "game/app/HudLayout.h"
#include "tests/game/buildings/BuildingFixture.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

using game::GCropFarmNode;

// Adds a reader for the income text shown in the harvest's burst.
class CropFarmTest : public BuildingFixture {
protected:
  std::string moneyText(GCropFarmNode* f) { return textOf(child(f->getHarvestNode(), "moneyText")); }
};

// Rows CornFarm1..4 are (money, energy, income) triples. A farm at level L takes its income from
// row L and its next prices from row L + 1, truncated: for level 1, 201.9 and 202.1 become 201 and
// 202. Level 0 takes both from row 1, so a locked cornfarm0 has income 113.5 and prices 111 and
// 112.
TEST_F(CropFarmTest, SetUpTakesLevelIncomeAndNextPricesFromTheRows) {
  loadConfig("<vector3d Name=\"CornFarm1\" Value=\"111.7;112.2;113.5\"/>\n"
             "<vector3d Name=\"CornFarm2\" Value=\"201.9;202.1;203.5\"/>\n"
             "<vector3d Name=\"CornFarm3\" Value=\"301.5;302.5;303.5\"/>\n"
             "<vector3d Name=\"CornFarm4\" Value=\"401.5;402.5;403.5\"/>\n" +
             needs("CornFarmWeather", {"sun", "rain", "sun", "sun"}));
  struct Case {
    const char* templateName;
    u32 level;
    bool locked;
    f32 income;
    u32 money, energy;
    const char* look;
    const char* moneyText;
  };
  // Income from row L, next prices from row L + 1 truncated; level 4 keeps the constructor's
  // prices; an unknown name is a plain, unlocked farm with the constructor's values.
  // A locked farm's burst shows the constructor's income: the purchase rewrites it.
  const Case cases[] = {{"cornfarm0", 0, true, 113.5f, 111, 112, "cornfarm1", "100"},
                        {"cornfarm1", 1, false, 113.5f, 201, 202, "cornfarm1", "113"},
                        {"cornfarm2", 2, false, 203.5f, 301, 302, "cornfarm2", "203"},
                        {"cornfarm3", 3, false, 303.5f, 401, 402, "cornfarm3", "303"},
                        {"cornfarm4", 4, false, 403.5f, 100, 100, "cornfarm4", "403"},
                        {"grapefarm2", 0, false, 100.0f, 100, 100, "cornfarm1", "100"},
                        {"cornfarm5", 0, false, 100.0f, 100, 100, "cornfarm1", "100"},
                        {"", 0, false, 100.0f, 100, 100, "cornfarm1", "100"}};
  // Every case builds a new farm from the same loaded configuration.
  for (const Case& c : cases) {
    GCropFarmNode* corn = farm(0, c.templateName);
    EXPECT_EQ(corn->getLevel(), c.level) << c.templateName;
    EXPECT_EQ(corn->isLocked(), c.locked) << c.templateName;
    EXPECT_EQ(corn->getIncome(), c.income) << c.templateName;
    EXPECT_EQ(corn->getNextMoneyPrice(), c.money) << c.templateName;
    EXPECT_EQ(corn->getNextEnergyPrice(), c.energy) << c.templateName;
    EXPECT_EQ(moneyText(corn), c.moneyText) << c.templateName;
    // The look's level shows in its first picture's width (170 + level).
    const std::string lookName(c.look);
    // The trailing digit of the expected look name gives the width: "cornfarm1" gives 170 + 1 =
    // 171. Unknown names and level 0 both build the level-1 look.
    EXPECT_EQ(look(corn, "num1")->getBounds().x, 170.0f + static_cast<f32>(lookName.back() - '0')) << c.templateName;
    // Only a locked farm shows its lock node and "close" picture, and it hides the growth picture,
    // the bubble and the workers.
    EXPECT_EQ(corn->getLockNode()->isVisible(), c.locked) << c.templateName;
    EXPECT_EQ(lookShown(corn, "num1"), !c.locked) << c.templateName;
    EXPECT_EQ(lookShown(corn, "close"), c.locked) << c.templateName;
    EXPECT_EQ(lookShown(corn, "bubble"), !c.locked) << c.templateName;
    EXPECT_EQ(lookShown(corn, "workers"), !c.locked) << c.templateName;
    // The first need's icon waits in the bubble, hidden or not.
    EXPECT_EQ(icons(corn), "sun") << c.templateName;
  }
}

// Builds each of the eight crop types from an unknown template and checks its constructor values.
// These are the start income (also both prices), the node offsets from the place, the look bounds,
// the anchor, and the node names.
TEST_F(CropFarmTest, MemberValuesOfTheEightCrops) {
  struct Case {
    s32 type;
    const char* crop;
    f32 start;
    vector2df harvest, scaffold;
    vector3df bounds;
    s32 anchorDrop;
  };
  // Corn, grape and orange use the 180 x 120 look; the other five use 175 x 160.
  const vector3df small(180, 120, 0), large(175, 160, 0);
  const Case cases[] = {{0, "corn", 100, {62, 43}, {0, 0}, small, 0},
                        {1, "grape", 200, {50, 60}, {0, 0}, small, 0},
                        {2, "orange", 150, {50, 60}, {0, 0}, small, 0},
                        {3, "wheat", 150, {50, 80}, {12, 23}, large, 0},
                        {4, "melon", 150, {50, 60}, {20, 10}, large, 0},
                        {5, "banana", 150, {50, 60}, {12, 35}, large, 30},
                        {6, "ananas", 150, {50, 60}, {0, 0}, large, 0},
                        {7, "coffe", 150, {60, 70}, {15, 35}, large, 0}};
  const vector3df place(400.0f, 300.0f, 2.0f);
  // Type indexes 0..7 follow the table order: corn, grape, orange, wheat, melon, banana, ananas,
  // coffe.
  for (const Case& c : cases) {
    // An unknown start look keeps the constructor's values.
    GCropFarmNode* f = farm(c.type, "unknown", place);
    EXPECT_EQ(f->getBuildingType(), c.type);
    EXPECT_EQ(f->getIncome(), c.start) << c.crop;
    // Without a level row both prices equal the start income, truncated to u32.
    EXPECT_EQ(f->getNextMoneyPrice(), static_cast<u32>(c.start)) << c.crop;
    EXPECT_EQ(f->getNextEnergyPrice(), static_cast<u32>(c.start)) << c.crop;
    // An unknown template gives level 0, hence icon names such as "corn0".
    EXPECT_EQ(std::string(f->getLevelIconName().c_str()), std::string(c.crop) + "0");
    // No dictionary in the tests: the key between percent signs.
    std::string expectedName = "%" + std::string(c.crop) + "Farm%";
    // Raises the first letter of the crop word, so "%cornFarm%" becomes "%CornFarm%". This only
    // works because every crop word starts with a lowercase ASCII letter.
    expectedName[1] = static_cast<char>(expectedName[1] - 'a' + 'A');
    EXPECT_EQ(utf16ToUtf8(f->getDisplayName().c_str()), expectedName);
    EXPECT_EQ(f->getBuildingNode()->getPosition(), place) << c.crop;
    EXPECT_EQ(f->getTimerBar()->getPosition(), place) << c.crop;
    EXPECT_EQ(f->getLockNode()->getPosition(), place) << c.crop;
    // The harvest node and the text node share one offset from the place: (462, 343) for corn.
    const vector3df harvest(place.x + c.harvest.x, place.y + c.harvest.y, place.z);
    EXPECT_EQ(f->getHarvestNode()->getPosition(), harvest) << c.crop;
    EXPECT_EQ(f->getTextNode()->getPosition(), harvest) << c.crop;
    EXPECT_EQ(f->getScaffold()->getPosition(), vector3df(place.x + c.scaffold.x, place.y + c.scaffold.y, place.z))
        << c.crop;
    EXPECT_EQ(f->getBuildingNode()->getBounds(), c.bounds) << c.crop;
    // Anchor x is 400 + bounds.x - 65 and y is 300 plus the crop's drop. Corn gives (515, 300);
    // banana gives (510, 330), the only crop with a drop.
    EXPECT_EQ(f->getAnchorPosition(), (vector2d<s32>{static_cast<s32>(400 + c.bounds.x - 65), 300 + c.anchorDrop}))
        << c.crop;
    EXPECT_EQ(f->getBuildingNode()->getName(), NameId(f->getNodeName()));
    // The harvest node's name is "money" followed by the farm's node name, so two farms never
    // share it.
    EXPECT_EQ(f->getHarvestNode()->getName(), NameId(stringc("money") + f->getNodeName()));
    // The harvest node is the hit node but starts unhittable; it becomes hittable only when a
    // harvest is ripe.
    EXPECT_EQ(f->getHitNode(), f->getHarvestNode());
    EXPECT_FALSE(f->getHarvestNode()->getCanBeHit());
    EXPECT_EQ(f->getButtonPanel()->getParent(), f->getBuildingNode());
    // The button panel hangs under the building node at depth 40.
    EXPECT_EQ(f->getButtonPanel()->getPosition().z, 40.0f);
    // The burst keeps no crop pictures.
    EXPECT_EQ(child(f->getHarvestNode(), "MoneyBurst")->getChildCount(), 0u) << c.crop;
  }
}

// A row out of range never reaches a farm: the conversion of its amounts to prices would be
// undefined. The farm takes the default row instead.
TEST_F(CropFarmTest, RowsOutOfRangeLeaveTheFarmItsDefaultPrices) {
  // Three bad rows: all amounts negative, all near the float maximum, and one where only the
  // energy amount (1e12) is out of range. Even the third, with a valid income of 0, leaves income
  // 110 and prices 200.
  for (const char* row : {"-200;-200;-200", "3e38;3e38;3e38", "0;1e12;0"}) {
    // Each failure names the row that caused it.
    SCOPED_TRACE(row);
    // A fresh configuration per row, since need lists grow with every file read.
    resetConfig();
    loadConfig(std::string("<vector3d Name=\"CornFarm1\" Value=\"") + row + "\"/>\n<vector3d Name=\"CornFarm2\" Value=\"" +
               row + "\"/>\n" + needs("CornFarmWeather", {"sun", "rain", "sun", "sun"}));
    // cornfarm1 reads both the rejected CornFarm1 (income) and CornFarm2 (prices).
    GCropFarmNode* corn = farm(0, "cornfarm1");
    EXPECT_EQ(corn->getIncome(), 110.0f);
    EXPECT_EQ(corn->getNextMoneyPrice(), 200u);
    EXPECT_EQ(corn->getNextEnergyPrice(), 200u);
  }
}

// A need word that names no weather would stop the crop at its step for good, and a template
// that is no look of the farm builds a level-1 farm: each is named once with its file.
TEST_F(CropFarmTest, UnknownNeedWordsAndTemplatesAreNamedWithTheirFile) {
  // The file is written and loaded directly rather than through loadConfig, so the warning text
  // can be checked against the real path.
  const std::string path = narrow(files.write("GameConfiguration.xml", game::test::levelWith(needs(
                                                  "CornFarmWeather", {"rain", "weather99", "sun", "sun"}))));
  // The capture starts only after the load, so the need-word warning counted below comes when a
  // farm reads the list, not when the file is parsed.
  ASSERT_TRUE(config->loadFile(files.fileSystem, path));
  // Three farms read the same list, yet three warnings in all means the bad word is named once,
  // beside the two template warnings.
  LogCapture log;
  GCropFarmNode* first = farm(0, "cornfarm9");
  GCropFarmNode* second = farm(0, "");
  GCropFarmNode* third = farm(0, "cornfarm2");
  // Both unknown templates leave level 0, although the warning says they were built as cornfarm1:
  // that is the look, not the level.
  EXPECT_EQ(first->getLevel(), 0u);
  EXPECT_EQ(second->getLevel(), 0u);
  // A valid template draws no warning and sets its level.
  EXPECT_EQ(third->getLevel(), 2u);
  EXPECT_EQ(log.count(ELL_WARNING), 3u);
  EXPECT_TRUE(log.contains(path + ": corn asks for \"weather99\", which is no weather: no weather meets that step"));
  // The template warning names the scene file and the farm's node name ahead of the template.
  EXPECT_TRUE(log.contains(std::string("scenes/Scene1.qscn: ") + first->getNodeName().c_str() +
                           ": the template \"cornfarm9\" is none of cornfarm0 to cornfarm4: built as cornfarm1"));
  EXPECT_TRUE(log.contains(std::string("scenes/Scene1.qscn: ") + second->getNodeName().c_str() +
                           ": the template \"\" is none of cornfarm0 to cornfarm4: built as cornfarm1"));
}

// The ananas list holds one word where the farm reads four, and draws the only warning. The grape
// list of three words draws none. Entries past the end of a list ask for nothing.
TEST_F(CropFarmTest, ShortNeedListIsLoggedAndItsMissingEntriesAskForNothing) {
  loadConfig(needs("AnanasFarmWeather", {"rain"}) + needs("GrapeFarmWeather", {"rain", "sun", "wind"}));
  LogCapture log;
  GCropFarmNode* ananas = farm(6, "ananasfarm1");
  GCropFarmNode* grape = farm(1, "grapefarm1");
  // One warning, so the three-word grape list passes unlogged.
  ASSERT_EQ(log.count(ELL_WARNING), 1u);
  EXPECT_TRUE(log.contains(std::string(ananas->getNodeName().c_str()) +
                           ": the need list of ananas holds 1 words, the farm reads 4"));
  (void)grape;

  // The one word is met at release; after it the farm asks for nothing and accepts nothing.
  game::GWeatherNode* rain = weather(game::WeatherRainCloud);
  // The single word, rain, is still accepted at need index 0.
  ASSERT_TRUE(ananas->acceptsWeather(rain));
  // Meeting the only word ripens nothing: the result is 0 and the growth picture only reaches 2.
  EXPECT_EQ(applyWhole(ananas, rain), 0.0f);
  EXPECT_EQ(picture(ananas), 2);
  // With no second word there is no icon to show.
  EXPECT_EQ(icons(ananas), "");
  // Goes through every kind from 0 up to WeatherBlindRain; none is accepted once the list is used
  // up.
  for (game::WeatherKind k = 0; k <= game::WeatherBlindRain; ++k)
    EXPECT_FALSE(ananas->acceptsWeather(weather(k))) << k;

  // An empty list shows no icon at all.
  GCropFarmNode* coffe = farm(7, "coffefarm1");
  EXPECT_EQ(icons(coffe), "");
  // An empty list refuses even rain.
  EXPECT_FALSE(coffe->acceptsWeather(rain));
}

// List sun, rain, sun, wind. A release hides any visible bubble icon of the weather's kind. At
// need index 0 it also grows the picture from 1 to 2, even when the hidden icon is not the one
// asked for ("visible rain icon"). A kind with no visible icon, such as wind here or lightning,
// changes nothing.
TEST_F(CropFarmTest, ReleaseHidesTheVisibleIconOfTheWeathersKindAndGrowsOnlyAtTheFirstNeed) {
  loadConfig(needs("AnanasFarmWeather", {"sun", "rain", "sun", "wind"}));
  struct Case {
    const char* label;
    game::WeatherKind kind;
    bool alsoShowRain;  // a second icon in the bubble
    const char* iconsAfter;
    int pictureAfter;
  };
  const Case cases[] = {{"met need", game::WeatherSun, false, "", 2},
                        {"other icon stays", game::WeatherSun, true, "rain", 2},
                        {"visible rain icon", game::WeatherRainCloud, true, "sun", 2},
                        {"no icon of the kind", game::WeatherWind, false, "sun", 1},
                        {"lightning has no word", game::WeatherLightningCloud, false, "sun", 1}};
  for (const Case& c : cases) {
    // A new farm per case, so a forced icon or an earlier growth can't carry over.
    GCropFarmNode* ananas = farm(6, "ananasfarm1");
    // Forces a second icon visible, which a farm at need 0 would not show by itself.
    if (c.alsoShowRain) child(look(ananas, "bubble"), "rain")->setVisible(true);
    release(ananas, weather(c.kind));
    EXPECT_EQ(icons(ananas), c.iconsAfter) << c.label;
    EXPECT_EQ(picture(ananas), c.pictureAfter) << c.label;
    // The workers stay only where the release changed nothing: picture 1 with the sun icon still
    // showing.
    EXPECT_EQ(lookShown(ananas, "workers"), c.pictureAfter == 1 && std::string(c.iconsAfter) == "sun") << c.label;
  }
  // At a later need the release hides the icon but the crop waits for the end.
  GCropFarmNode* ananas = farm(6, "ananasfarm1");
  applyWhole(ananas, weather(game::WeatherSun));  // 0 -> 1 at release; "rain" shows after
  ASSERT_EQ(picture(ananas), 2);
  // At need index 1 the rain icon is hidden on release, but the picture stays 2.
  release(ananas, weather(game::WeatherRainCloud));
  EXPECT_EQ(icons(ananas), "");
  EXPECT_EQ(picture(ananas), 2);
  // The end of the application takes the step: picture 3, and the next word, sun, shows.
  EXPECT_EQ(finish(ananas), 0.0f);
  EXPECT_EQ(picture(ananas), 3);
  EXPECT_EQ(icons(ananas), "sun");
  // The bubble itself stays in its visible state throughout.
  EXPECT_EQ(stateOf(look(ananas, "bubble")), "visibleState");
}

// List rain, rain, sun, wind. The first application takes two steps (release at need 0, then its
// end), and each later one takes one. Three applications reach picture 5, and only the last
// returns 1.0, the ripe harvest.
TEST_F(CropFarmTest, OneHarvestRipensAfterFourStepsAndIsCollected) {
  loadConfig(needs("AnanasFarmWeather", {"rain", "rain", "sun", "wind"}));
  GCropFarmNode* ananas = farm(6, "ananasfarm1", vector3df(400.0f, 300.0f, 2.0f));
  struct Step {
    game::WeatherKind kind;
    f32 result;
    int picture;
    const char* icons;
  };
  // Rain: 1 to 3, icon sun. Sun: 3 to 4, icon wind. Wind: 4 to 5, no icon.
  const Step steps[] = {{game::WeatherRainCloud, 0.0f, 3, "sun"},
                        {game::WeatherSun, 0.0f, 4, "wind"},
                        {game::WeatherWind, 1.0f, 5, ""}};
  for (const Step& s : steps) {
    EXPECT_TRUE(ananas->acceptsWeather(weather(s.kind))) << s.kind;
    EXPECT_EQ(applyWhole(ananas, weather(s.kind)), s.result) << s.kind;
    EXPECT_EQ(picture(ananas), s.picture) << s.kind;
    EXPECT_EQ(icons(ananas), s.icons) << s.kind;
  }
  // Ripe: only the harvest node can be pressed, and nothing more is asked.
  EXPECT_TRUE(ananas->isHarvestReady());
  EXPECT_FALSE(lookShown(ananas, "bubble"));
  EXPECT_TRUE(ananas->getHarvestNode()->getCanBeHit());
  EXPECT_FALSE(ananas->getBuildingNode()->getCanBeHit());
  EXPECT_TRUE(ananas->getButtonPanel()->isVisible());
  // While ripe, the harvest node's first child plays the MoneyBurst state.
  EXPECT_EQ(stateOf(ananas->getHarvestNode()->getChild(0)), "MoneyBurst");
  // The need index wraps back to 0 at ripeness, ready for the next cycle.
  EXPECT_EQ(ananas->getWeatherNeedIndex(), 0);
  // A ripe farm refuses every kind until its harvest is collected.
  for (game::WeatherKind k = 0; k <= game::WeatherBlindRain; ++k) EXPECT_FALSE(ananas->acceptsWeather(weather(k)));

  // Collecting restarts the cycle: picture 1, the first word's icon, bubble and workers shown. It
  // also hands hits back from the harvest node to the building and hides the button panel.
  ananas->collectHarvest();
  EXPECT_FALSE(ananas->isHarvestReady());
  EXPECT_EQ(picture(ananas), 1);
  EXPECT_EQ(icons(ananas), "rain");
  EXPECT_TRUE(lookShown(ananas, "bubble"));
  EXPECT_EQ(stateOf(look(ananas, "bubble")), "visibleState");
  EXPECT_TRUE(lookShown(ananas, "workers"));
  EXPECT_FALSE(ananas->getButtonPanel()->isVisible());
  EXPECT_FALSE(ananas->getHarvestNode()->getCanBeHit());
  EXPECT_TRUE(ananas->getBuildingNode()->getCanBeHit());
  // Child 0 flies the money (moneyAnim); children 1 and 2 play moneyText.
  scene::CBaseNode* flyer = ananas->getHarvestNode()->getChild(0);
  EXPECT_EQ(stateOf(flyer), "moneyAnim");
  EXPECT_EQ(stateOf(ananas->getHarvestNode()->getChild(1)), "moneyText");
  EXPECT_EQ(stateOf(ananas->getHarvestNode()->getChild(2)), "moneyText");
  // The text child stays hidden, since this farm is level 1.
  EXPECT_FALSE(shown(child(ananas->getHarvestNode(), "text")));
  // The money flies from the farm at (400, 300) to the money counter where the interface shows it.
  auto flight = [&] {
    scene::CKeyFrameAnimator* animator = scene::animatorCast<scene::CKeyFrameAnimator>(
        flyer->getState(NameId("moneyAnim"))->getAnimator(0));
    stringc text;
    animator->getKeyFrames()[1].values[0]->toString(text);
    return std::string(text.c_str());
  };
  // The flight is relative to the farm: the money counter's position minus (400, 300).
  EXPECT_EQ(flight(), std::to_string(static_cast<int>(game::hud::kMoneyTargetX) - 400) + ";" +
                          std::to_string(static_cast<int>(game::hud::kMoneyTargetY) - 300) + ";1");

  // Sent to the factory: the harvest flies to the target, the texts stay.
  GCropFarmNode* sent = farm(6, "ananasfarm1", vector3df(400.0f, 300.0f, 2.0f));
  for (const Step& s : steps) applyWhole(sent, weather(s.kind));
  ASSERT_TRUE(sent->isHarvestReady());
  flyer = sent->getHarvestNode()->getChild(0);
  // Target (900, 200) minus the place (400, 300) gives (500, -100). The target's z of 7 doesn't
  // show; the third value stays 1.
  sent->sendHarvestTo(vector3df(900.0f, 200.0f, 7.0f));
  EXPECT_EQ(flight(), "500;-100;1");
  EXPECT_EQ(stateOf(flyer), "moneyAnim");
  // Unlike collection, sending leaves both text children without a state.
  EXPECT_EQ(stateOf(sent->getHarvestNode()->getChild(1)), "");
  EXPECT_EQ(stateOf(sent->getHarvestNode()->getChild(2)), "");
  // Sending also ends the harvest and restarts the cycle, as collection does.
  EXPECT_FALSE(sent->isHarvestReady());
  EXPECT_EQ(picture(sent), 1);
  EXPECT_EQ(icons(sent), "rain");
}

// Every crop gets four "slepRain" words. Lightning is refused by every crop, even with no word of
// its own. Blind rain is accepted only by crops that both list it and know the word.
TEST_F(CropFarmTest, LightningIsNeverAcceptedAndBlindRainOnlyWhereItIsANeed) {
  std::string lists;
  const char* keys[] = {"CornFarmWeather",  "GrapeFarmWeather",  "OrangeFarmWeather", "WheatFarmWeather",
                        "MelonFarmWeather", "BananaFarmWeather", "AnanasFarmWeather", "CoffeFarmWeather"};
  for (const char* key : keys) lists += needs(key, {"slepRain", "slepRain", "slepRain", "slepRain"});
  loadConfig(lists);
  // Corn, grape and orange do not know the word "slepRain".
  const bool knowsBlindRain[] = {false, false, false, true, true, true, true, true};
  // Template "x" is unknown to each crop, so every farm starts at level 0 with the loaded list.
  for (s32 type = 0; type < 8; ++type) {
    GCropFarmNode* f = farm(type, "x");
    EXPECT_FALSE(f->acceptsWeather(weather(game::WeatherLightningCloud))) << type;
    EXPECT_EQ(f->acceptsWeather(weather(game::WeatherBlindRain)), knowsBlindRain[type]) << type;
  }
}

// Four rain words still take three applications. The first takes two steps (release at need 0,
// then its end), reaching 3; the next two reach 4 and 5.
TEST_F(CropFarmTest, RipeHarvestShowsTheLevelFromLevelTwoOn) {
  loadConfig(needs("WheatFarmWeather", {"rain", "rain", "rain", "rain"}));
  for (const char* start : {"wheatfarm1", "wheatfarm3"}) {
    GCropFarmNode* wheat = farm(3, start);
    scene::CBaseNode* text = child(wheat->getHarvestNode(), "text");
    // Every word is "rain", yet one weather meets one word: the end of an application never
    // takes a second step.
    const int pictures[] = {3, 4, 5};
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(wheat->isHarvestReady()) << start << " " << i;
      applyWhole(wheat, weather(game::WeatherRainCloud));
      EXPECT_EQ(picture(wheat), pictures[i]) << start << " " << i;
    }
    ASSERT_TRUE(wheat->isHarvestReady()) << start;
    // A level-1 farm shows no text on the ripe harvest. wheatfarm3 shows "x3", the letter x
    // followed by its level, and plays MoneyBurst.
    if (wheat->getLevel() == 1) {
      EXPECT_EQ(textOf(text), "");
      EXPECT_EQ(stateOf(text), "");
    } else {
      EXPECT_EQ(textOf(text), "x3");
      EXPECT_EQ(stateOf(text), "MoneyBurst");
    }
  }
}

// The displayed income is truncated and grouped in threes with commas: 12500 gives "12,500" and
// 1234567.9 gives "1,234,567", with the fraction dropped, not rounded.
TEST_F(CropFarmTest, IncomeShowsWithThousandsSeparators) {
  loadConfig("<vector3d Name=\"MelonFarm1\" Value=\"1;1;12500\"/>\n"
             "<vector3d Name=\"MelonFarm2\" Value=\"1;1;1234567.9\"/>\n");
  GCropFarmNode* melon = farm(4, "melonfarm1");
  EXPECT_EQ(moneyText(melon), "12,500");
  // Raising melon from level 1 to 2 takes its income from MelonFarm2's third value and redraws the
  // text.
  melon->upgradeLevel(*config);
  EXPECT_EQ(moneyText(melon), "1,234,567");
}

// Flags are children of the level node, named withFactory, withCity and withTruck. Without them
// the farm has no factory link, no city effect and no overwork button.
TEST_F(CropFarmTest, FactoryCityAndTruckFlagsOfTheLevelNode) {
  loadConfig(needs("OrangeFarmWeather", {"rain", "sun", "wind", "sun"}));
  const vector3df place(300.0f, 200.0f, 4.0f);
  GCropFarmNode* plain = farm(2, "orangefarm1", place);
  EXPECT_FALSE(plain->isConnectedToFactory());
  EXPECT_FALSE(plain->isAffectedByCity());
  EXPECT_FALSE(plain->getOverworkButton()->isVisible());
  // Child 1 of the button panel stays hidden, with or without flags.
  EXPECT_FALSE(plain->getButtonPanel()->getChild(1)->isVisible());

  GCropFarmNode* linked = farm(2, "orangefarm2", place, {"withFactory", "withCity", "withTruck"});
  EXPECT_TRUE(linked->isConnectedToFactory());
  EXPECT_TRUE(linked->getOverworkButton()->isVisible());
  // The sell button stays hidden either way.
  EXPECT_FALSE(linked->getButtonPanel()->getChild(1)->isVisible());
  // The overwork bubble starts hidden and unhittable.
  scene::CBaseNode* bubble = child(linked->getOverworkButton(), "overwork_bubble");
  ASSERT_NE(bubble, nullptr);
  EXPECT_FALSE(bubble->isVisible());
  EXPECT_FALSE(bubble->getCanBeHit());
  // Both the harv and the overwork groups show only this crop's icon: orange shown, corn hidden.
  for (const char* group : {"harv", "overwork"}) {
    EXPECT_TRUE(shown(child(child(bubble, group), "orange"))) << group;
    EXPECT_FALSE(shown(child(child(bubble, group), "corn"))) << group;
  }
  // Level x the overwork energy price (50).
  EXPECT_EQ(textOf(child(bubble, "energy_text")), "100");
  // orangefarm2 gives 2 x 50 = 100; after the upgrade, level 3 gives 150.
  linked->upgradeLevel(*config);
  EXPECT_EQ(textOf(child(bubble, "energy_text")), "150");
  // After the upgrade the withCity farm reports the city effect; the plain farm above does not.
  EXPECT_TRUE(linked->isAffectedByCity());
  EXPECT_NE(child(linked->getMoodMark(), "smile"), nullptr);
  // The mood mark sits at the level node's place, with a smile child, and starts hidden.
  EXPECT_EQ(linked->getMoodMark()->getPosition(), place);
  EXPECT_FALSE(linked->isMoodMarkShown());
}

// Melon shows its workers again at the end of every application and after an upgrade; ananas never
// does. The list sun, rain, sun, wind is the same for both, so only the crop differs.
TEST_F(CropFarmTest, WorkersComeBackAfterAnApplicationOnlyOnReshowingFarms) {
  loadConfig(needs("MelonFarmWeather", {"sun", "rain", "sun", "wind"}) +
             needs("AnanasFarmWeather", {"sun", "rain", "sun", "wind"}));
  struct Case {
    s32 type;
    const char* look;
    bool reshown;
  };
  for (const Case& c : {Case{4, "melonfarm1", true}, Case{6, "ananasfarm1", false}}) {
    GCropFarmNode* f = farm(c.type, c.look);
    // Sun is met at release at need 0, which hides the workers on both crops.
    release(f, weather(game::WeatherSun));
    EXPECT_FALSE(lookShown(f, "workers")) << c.type;
    finish(f);
    EXPECT_EQ(lookShown(f, "workers"), c.reshown) << c.type;
    // Also when the weather meets no need.
    look(f, "workers")->setVisible(false);
    // Need index 1 asks for rain, so wind meets nothing: result 0, and the picture stays 2.
    EXPECT_EQ(applyWhole(f, weather(game::WeatherWind)), 0.0f);
    EXPECT_EQ(picture(f), 2) << c.type;
    EXPECT_EQ(lookShown(f, "workers"), c.reshown) << c.type;
    // Hidden by hand before the upgrade, so only a reshowing crop brings the workers back.
    look(f, "workers")->setVisible(false);
    f->upgradeLevel(*config);
    EXPECT_EQ(lookShown(f, "workers"), c.reshown) << c.type;
  }
}

// For each new look the farm draws worker times from the engine's generator, in the listed order
// of state and animator. Corn and banana draw work1 then work2 in 3000..8000. Grape draws left and
// right in 3000..5000, then work1 on animator 0 in 2000..4000. Orange and melon draw nothing and
// keep 1000.
TEST_F(CropFarmTest, WorkerTimesAreDrawnInOrderForEachNewLook) {
  struct Case {
    s32 type;
    const char* look;
    // (state, animator, low, high); empty: the template's times stay
    std::vector<std::tuple<const char*, u32, u32, u32>> draws;
  };
  const Case cases[] = {
      {0, "cornfarm1", {{"work1", 1, 3000, 8000}, {"work2", 1, 3000, 8000}}},
      {1, "grapefarm1", {{"left", 1, 3000, 5000}, {"right", 1, 3000, 5000}, {"work1", 0, 2000, 4000}}},
      {2, "orangefarm1", {}},
      {4, "melonfarm1", {}},
      {5, "bananafarm1", {{"work1", 1, 3000, 8000}, {"work2", 1, 3000, 8000}}}};
  // Reads the time of key frame 1 on the given animator of the named state, on the first worker.
  auto timeOf = [](game::GCropFarmNode* f, const char* state, u32 animator) {
    scene::CBaseNode* worker = look(f, "workers")->getChild(0);
    return scene::animatorCast<scene::CKeyFrameAnimator>(worker->getState(NameId(state))->getAnimator(animator))
        ->getKeyFrames()[1]
        .t;
  };
  for (const Case& c : cases) {
    // A copy of the engine's generator draws what the farm must draw.
    CMersenneTwister expected(*EngineServices::get()->getRandom());
    GCropFarmNode* f = farm(c.type, c.look);
    for (int round = 0; round < 2; ++round) {
      // With no draws, the template's 1000 must still hold after showNextLevelLook.
      if (c.draws.empty()) {
        EXPECT_EQ(timeOf(f, "work1", 1), 1000u) << c.look;
        EXPECT_EQ(timeOf(f, "work2", 1), 1000u) << c.look;
      }
      for (const auto& [state, animator, low, high] : c.draws) {
        const u32 drawn = timeOf(f, state, animator);
        // The copy is never re-synced, so round 1 also checks that the next look continues the
        // same sequence.
        EXPECT_EQ(drawn, expected.randomInt(low, high)) << c.look << " " << state << " round " << round;
        EXPECT_GE(drawn, low);
        EXPECT_LE(drawn, high);
      }
      // The next look draws them anew.
      f->showNextLevelLook();
    }
  }
}

// The coffe farm, after one rain (picture 3, icon wind), starts an upgrade and switches to the
// next look. The new look is a new bubble node, but it carries over the growth picture, the icon
// and the hover's Move state. Bubble and workers stay hidden while the level is still 1.
TEST_F(CropFarmTest, HalfwayLookKeepsTheGrowthPictureHoverAndBubbleIcon) {
  loadConfig(needs("CoffeFarmWeather", {"rain", "rain", "wind", "sun"}));
  GCropFarmNode* coffe = farm(7, "coffefarm1");
  applyWhole(coffe, weather(game::WeatherRainCloud));  // picture 3, icon "wind"
  look(coffe, "hover")->setState(NameId("Move"), nullptr, NameId());
  scene::CBaseNode* oldBubble = look(coffe, "bubble");
  coffe->startUpgrade(12000.0f);
  coffe->showNextLevelLook();
  // A different bubble node proves the look was rebuilt, not just reshown.
  EXPECT_NE(look(coffe, "bubble"), oldBubble);
  // Width 172 shows the level-2 look.
  EXPECT_EQ(look(coffe, "num1")->getBounds().x, 172.0f);
  EXPECT_EQ(picture(coffe), 3);
  EXPECT_EQ(icons(coffe), "wind");
  EXPECT_FALSE(lookShown(coffe, "bubble"));
  EXPECT_FALSE(lookShown(coffe, "workers"));
  EXPECT_EQ(stateOf(look(coffe, "hover")), "Move");
  EXPECT_EQ(coffe->getButtonPanel()->getParent(), coffe->getBuildingNode());
  EXPECT_EQ(coffe->getButtonPanel()->getPosition().z, 40.0f);
  // Showing the next look does not raise the level; only upgradeLevel does.
  EXPECT_EQ(coffe->getLevel(), 1u);

  // At level 4 there is no next look.
  GCropFarmNode* top = farm(7, "coffefarm4");
  // At level 4 showNextLevelLook keeps the level-4 look (width 174).
  top->showNextLevelLook();
  EXPECT_EQ(look(top, "num1")->getBounds().x, 174.0f);
}

// A harvest that waits through an upgrade keeps its ripe picture and asks for no weather until
// it is collected.
// The top level is the last: a further upgrade changes neither the level nor the income.
TEST_F(CropFarmTest, ATopLevelFarmStaysAtItsLevelAndIncome) {
  // Only the level-4 row is given; the income 4000 comes from its third value.
  loadConfig("<vector3d Name=\"MelonFarm4\" Value=\"1;1;4000\"/>\n");
  GCropFarmNode* melon = farm(4, "melonfarm4");
  ASSERT_EQ(melon->getLevel(), 4u);
  EXPECT_EQ(moneyText(melon), "4,000");
  // Upgrading at level 4 changes neither level, income nor text.
  melon->upgradeLevel(*config);
  EXPECT_EQ(melon->getLevel(), 4u);
  EXPECT_EQ(melon->getIncome(), 4000.0f);
  EXPECT_EQ(moneyText(melon), "4,000");
}

// A ripe farm keeps its ripe picture through an upgrade, with the bubble hidden and weather
// refused, until collection restarts the cycle at picture 1. Corn ripens at 5 after rain and sun;
// the three-word grape list ripens at 4.
TEST_F(CropFarmTest, RipeHarvestKeepsItsPictureAndHiddenBubbleThroughAnUpgrade) {
  loadConfig(needs("CornFarmWeather", {"rain", "rain", "sun", "sun"}) +
             needs("GrapeFarmWeather", {"rain", "sun", "wind"}));
  struct Case {
    s32 type;
    const char* look;
    std::vector<game::WeatherKind> weathers;
    int ripe;
  };
  const Case cases[] = {{0, "cornfarm1", {game::WeatherRainCloud, game::WeatherSun}, 5},
                        {1, "grapefarm1", {game::WeatherRainCloud, game::WeatherSun, game::WeatherWind}, 4}};
  for (const Case& c : cases) {
    GCropFarmNode* f = farm(c.type, c.look);
    for (game::WeatherKind k : c.weathers) applyWhole(f, weather(k));
    ASSERT_TRUE(f->isHarvestReady()) << c.look;
    f->startUpgrade(12000.0f);
    // 120 updates of 100 add up to the 12000 the upgrade started with. Once updateUpgrade reports
    // the end, the finish, the level raise and the bubble restore run in that order.
    for (int update = 0; update < 120; ++update)
      if (f->updateUpgrade(100)) {
        f->finishUpgrade();
        f->upgradeLevel(*config);
        f->restoreNeedBubble();
      }
    // One upgrade, so level 1 becomes 2.
    EXPECT_EQ(f->getLevel(), 2u) << c.look;
    EXPECT_EQ(picture(f), c.ripe) << c.look;
    EXPECT_FALSE(lookShown(f, "bubble")) << c.look;
    // Ripe through the upgrade, so weather is still refused.
    EXPECT_FALSE(f->acceptsWeather(weather(game::WeatherRainCloud))) << c.look;
    f->collectHarvest();
    EXPECT_EQ(picture(f), 1) << c.look;
    EXPECT_TRUE(lookShown(f, "bubble")) << c.look;
    EXPECT_EQ(icons(f), "rain") << c.look;
  }
  // Without a harvest the bubble comes back, unless the city holds the work.
  GCropFarmNode* corn = farm(0, "cornfarm1");
  corn->startUpgrade(12000.0f);
  // Finished directly, without any updateUpgrade calls.
  corn->finishUpgrade();
  corn->restoreNeedBubble();
  EXPECT_TRUE(lookShown(corn, "bubble"));
  // Showing the mood mark by hand stands for the city holding the work.
  corn->getMoodMark()->setVisible(true);
  corn->restoreNeedBubble();
  EXPECT_FALSE(lookShown(corn, "bubble"));
}

}  // namespace
}  // namespace quarl::test
