// The HUD the level keeps: the task panel and its objective poll, the weather shop, the timing
// bar and the hover highlights. The per-run parts look their nodes up by interned names, which
// allocates nothing.
#include <string>

#include "engine/content/BitmapFont.h"
#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/Scalar.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/HudLayout.h"
#include "game/app/LevelConfiguration.h"
#include "game/buildings/FactoryNode.h"
#include "game/buildings/FarmNode.h"
#include "game/level/LevelSupport.h"
#include "game/level/MainGameScene.h"
#include "game/scenes/SceneFlow.h"
#include "game/world/QuestObjectNode.h"
#include "game/world/TruckNode.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

namespace {

// Keeps the level HUD in step with play. setupTaskPanel fills up to four task slots from the
// level's objectives and sizes their strike-through lines, and pollObjectives marks each slot done
// or pending, setting CompletedTime once all objectives are complete. setupWeatherShop packs the
// enabled buy buttons, and updateTimingBar shrinks the current medal segment and steps from gold
// to silver to bronze. updateHoverHighlights sets the button states under the cursor. Node names
// are interned into function-local statics and looked up under Interface on each call.
constexpr u32 kTaskSlots = 4;

// The names of one task slot, interned once.
struct TaskSlotNames {
  NameId task, remain, done, line, secondLine, circle;
};

// Slot numbers are one-based, from 1 to kTaskSlots.
const TaskSlotNames& taskSlot(u32 k) {
  static const TaskSlotNames slots[kTaskSlots] = {
      {sceneName("task1"), sceneName("task1Remain"), sceneName("coml1"), sceneName("line1"), sceneName("_line1"), sceneName("circle1")},
      {sceneName("task2"), sceneName("task2Remain"), sceneName("coml2"), sceneName("line2"), sceneName("_line2"), sceneName("circle2")},
      {sceneName("task3"), sceneName("task3Remain"), sceneName("coml3"), sceneName("line3"), sceneName("_line3"), sceneName("circle3")},
      {sceneName("task4"), sceneName("task4Remain"), sceneName("coml4"), sceneName("line4"), sceneName("_line4"), sceneName("circle4")},
  };
  return slots[k - 1];
}

void logLine(const stringc& text) { CLogger::getInstance()->log(text, ELL_INFORMATION); }

// Skips null nodes, so callers can pass lookup results unchecked.
void setBoundsAndRefresh(CBaseNode* node, const vector3df& bounds) {
  if (!node) return;
  node->setBounds(bounds);
  node->refreshWorldTransform();
}

// enabled reads the level flag for this button and price points at the scene's price member, so a
// single loop can handle every button.
struct ShopButton {
  const char* name;
  s32 (GLevelConfiguration::*enabled)() const;
  u32 GMainGameScene::*price;
};

constexpr ShopButton kShopButtons[] = {
    {"buy_cloud", &GLevelConfiguration::getCloudButton, &GMainGameScene::CloudPrice},
    {"buy_rain", &GLevelConfiguration::getRainButton, &GMainGameScene::RainPrice},
    {"buy_sun", &GLevelConfiguration::getSunButton, &GMainGameScene::SunPrice},
    {"buy_partly_cloudy", &GLevelConfiguration::getPeremCloudyButton, &GMainGameScene::PeremCloudyPrice},
    {"buy_wind", &GLevelConfiguration::getWindButton, &GMainGameScene::WindPrice},
    {"buy_snow", &GLevelConfiguration::getSnowButton, &GMainGameScene::SnowPrice},
};

// Disabled buttons are moved to this x rather than hidden.
constexpr f32 kDisabledButtonX = -300;

void setX(CBaseNode* node, f32 x) {
  if (!node) return;
  vector3df position = node->getPosition();
  position.x = x;
  node->setPosition(position);
}

// The name is interned on the first call only.
const NameId& hitState() {
  static const NameId name = sceneName("Hit");
  return name;
}

const NameId& normalState() {
  static const NameId name = sceneName("Normal");
  return name;
}

const NameId& bgName() {
  static const NameId name = sceneName("bg");
  return name;
}

}  // namespace

void GMainGameScene::setupTaskPanel() {
  const GLevelObjectives& objectives = LevelConfig->getObjectives();
  // Objectives beyond the fourth get no slot.
  const u32 n = objectives.size() < kTaskSlots ? objectives.size() : kTaskSlots;
  content::CDictionary* dictionary = EngineServices::get()->getDictionary();
  for (u32 i = 0; i < n; ++i) {
    const TaskSlotNames& slot = taskSlot(i + 1);
    ILevelObjective* objective = objectives.at(i);
    const stringw text = objective->getTaskText();
    const stringw shortText = objective->getTaskLineText();
    CTextNode* task = castToTextNode(namedChild(Interface, slot.task));
    if (task) task->setText(text);

    // The tag between the line text's first and last characters measures the line.
    const stringw tail = shortText.size() > 0 ? shortText.subString(1, shortText.size() - 1) : stringw();
    const stringc tailNarrow(tail);
    // For example, a line text of "%abc%" gives a tail of "abc%" and a key of "abc".
    const stringc key = tailNarrow.size() > 0 ? tailNarrow.subString(0, tailNarrow.size() - 1) : stringc();
    // Without a dictionary, the key is wrapped back in percent signs and measured as it is.
    const stringw measured = dictionary ? dictionary->lookup(key) : stringw(u"%") + stringw(key) + stringw(u"%");
    f32 width = 0.0f;
    if (task && task->getFont()) width = task->getFont()->getTextExtent(measured, vector2df(0, 0)).x;
    const f32 scaled = (task ? task->getFontScale() : 1.0f) * width;
    const f32 boxWidth = task ? task->getBounds().x : 0.0f;
    // The strike-through arithmetic takes the widths through a signed number: a negative one wraps.
    const u32 w = truncateToUnsignedWrapping(scaled);
    const u32 b = truncateToUnsignedWrapping(boxWidth);

    CBaseNode* line = namedChild(Interface, slot.line);
    CBaseNode* secondLine = namedChild(Interface, slot.secondLine);
    // A box narrower than one unit takes the text as one line rather than divide by zero.
    const bool oneLine = w < b || b == 0;
    vector3df v = line ? line->getBounds() : vector3df(0, 0, 0);
    // When the text fits (w < b), the first line spans the text and the second has zero width.
    // Otherwise the first line spans the box and the second covers the overflow plus 25: w 530 and
    // b 200 give 130 + 25 = 155.
    if (oneLine) {
      v.x = scaled;
      setBoundsAndRefresh(line, v);
      v.x = 0.0f;
    } else {
      v.x = boxWidth;
      setBoundsAndRefresh(line, v);
      v.x = static_cast<f32>(w % b + 25);
    }
    setBoundsAndRefresh(secondLine, v);

    logLine(stringc("sc size: ") + stringc(tail.size()));
    logLine(stringc("sc1 size: ") + stringc(key.size()));
    logLine(key);
    logLine(stringc("line--") + stringc(static_cast<f64>(scaled)));
    logLine(stringc(text));
    logLine(tailNarrow);
    logLine(stringc("BOUNDS = ") + stringc(static_cast<f64>(boxWidth)));
    if (oneLine) logLine(stringc("task--") + stringc(static_cast<f64>(scaled)));
  }
  // Unused slots are hidden and their remaining-progress text is cleared.
  for (u32 k = n + 1; k <= kTaskSlots; ++k) {
    const TaskSlotNames& slot = taskSlot(k);
    for (const NameId* name : {&slot.task, &slot.circle, &slot.line, &slot.secondLine}) setNodeVisible(namedChild(Interface, *name), false);
    setNodeText(namedChild(Interface, slot.remain), stringw());
  }
}

void GMainGameScene::pollObjectives() {
  static const NameId complete = sceneName("Complete");
  const GLevelObjectives& objectives = LevelConfig->getObjectives();
  // Recounted from zero on every poll.
  CompletedObjectiveCount = 0;
  bool all = true;
  for (u32 i = 0; i < objectives.size(); ++i) {
    ILevelObjective* objective = objectives.at(i);
    // Objectives past the panel's slots are asked all the same; they have no nodes to show.
    const TaskSlotNames* slot = i < kTaskSlots ? &taskSlot(i + 1) : nullptr;
    CBaseNode* done = slot ? namedChild(Interface, slot->done) : nullptr;
    CBaseNode* line = slot ? namedChild(Interface, slot->line) : nullptr;
    CBaseNode* secondLine = slot ? namedChild(Interface, slot->secondLine) : nullptr;
    CBaseNode* remain = slot ? namedChild(Interface, slot->remain) : nullptr;
    if (objective->isCompleted(this)) {
      // The completion cue plays only on the change to complete, while the done mark is still
      // hidden.
      if (done && !done->isVisible()) level::playCue(complete, false);
      setNodeVisible(done, true);
      setNodeVisible(line, true);
      setNodeVisible(secondLine, true);
      setNodeText(remain, stringw());
      ++CompletedObjectiveCount;
    } else {
      setNodeVisible(done, false);
      setNodeVisible(line, false);
      setNodeVisible(secondLine, false);
      if (remain) setNodeText(remain, objective->getProgressText(this));
      all = false;
    }
  }
  // With no objectives, all stays true and CompletedTime is set at once; this method never resets
  // it.
  if (all) CompletedTime = 1;
}

void GMainGameScene::setupWeatherShop() {
  u32 count = 0;
  for (const ShopButton& button : kShopButtons) {
    CBaseNode* node = namedChild(Interface, sceneName(button.name));
    if (LevelConfig && (LevelConfig->*button.enabled)() != 0) {
      // Enabled buttons are packed left to right, so the third enabled button sits two steps past
      // kShopFirstButtonX.
      setX(node, hud::kShopFirstButtonX + hud::kShopButtonStep * static_cast<f32>(count));
      setNodeText(namedChild(node, sceneName("text")), formatThousands(static_cast<s32>(this->*button.price), u','));
      ++count;
    } else {
      setX(node, kDisabledButtonX);
    }
  }
  WeatherButtonCount = count;
  // Zero, one or two buttons show the panel4 background; three or more show the panel of that
  // number, so five shows panel5.
  const u32 shown = count >= 3 ? count : 4;
  setNodeVisible(grandChild(Interface, sceneName("panel"), sceneName(("panel" + std::to_string(shown)).c_str())), true);
}

void GMainGameScene::updateTimingBar(u32 dt) {
  static const NameId timingFull = sceneName("timing_full");
  static const NameId timingEmpty = sceneName("timing_empty");
  static const NameId gold = sceneName("gold");
  static const NameId silver = sceneName("silver");
  static const NameId bronze = sceneName("bronze");
  static const NameId empty = sceneName("empty");
  static const NameId endTime = sceneName("End_time");
  static const NameId alarm = sceneName("Alarm");

  MedalTimeLeft -= static_cast<f32>(dt);
  const bool bronzeRuns = BronzeMark && BronzeMark->isVisible();
  // The end-time cue is requested on every update while 7000 to 8000 ms remain and the bronze mark
  // is showing.
  if (MedalTimeLeft > 7000.0f && MedalTimeLeft < 8000.0f && bronzeRuns) level::playCue(endTime, true);
  if (MedalTimeLeft <= 0.0f) {
    CBaseNode* full = namedChild(Interface, timingFull);
    CBaseNode* fullGold = namedChild(full, gold);
    CBaseNode* fullSilver = namedChild(full, silver);
    CBaseNode* emptyBar = namedChild(Interface, timingEmpty);
    // On bronze, running out hides the bar once, with an alarm, and returns without rescaling it.
    if (bronzeRuns) {
      if (full && full->isVisible()) {
        level::playCue(alarm, false);
        full->setVisible(false);
        setNodeVisible(namedChild(emptyBar, bronze), false);
        BronzeMark->setVisible(false);
      }
      return;
    }
    if (fullGold && fullGold->isVisible()) {
      fullGold->setVisible(false);
      setNodeVisible(namedChild(emptyBar, gold), false);
      setNodeVisible(namedChild(emptyBar, silver), true);
      setNodeVisible(fullSilver, true);
      // The next segment lasts the gap between the two thresholds: gold at 60000 and silver at
      // 90000 give 30000 ms of silver. Any overrun below zero is dropped.
      MedalTimeLeft = MedalSpan = LevelConfig->getLevelTimingSilver() - LevelConfig->getLevelTimingGold();
      MedalBar = castToSpriteNode(fullSilver);
    } else if (fullSilver && fullSilver->isVisible()) {
      fullSilver->setVisible(false);
      setNodeVisible(namedChild(full, bronze), true);
      setNodeVisible(namedChild(emptyBar, silver), false);
      setNodeVisible(namedChild(emptyBar, bronze), true);
      MedalTimeLeft = MedalSpan = LevelConfig->getLevelTiming() - LevelConfig->getLevelTimingSilver();
      MedalBar = castToSpriteNode(namedChild(full, bronze));
    }
  }
  CBaseNode* whole = grandChild(Interface, timingEmpty, empty);
  if (!whole || !MedalBar) return;
  vector3df bounds = whole->getBounds();
  // A segment without length shows an empty bar; the next run moves on to the next one.
  bounds.x = MedalSpan > 0.0f ? bounds.x * (MedalTimeLeft / MedalSpan) : 0.0f;
  setBoundsAndRefresh(MedalBar, bounds);
}

void GMainGameScene::updateHoverHighlights() {
  static const NameId buttons[] = {sceneName("upgr_button"), sceneName("menu_button"),      sceneName("buy_cloud"),
                                   sceneName("buy_sun"),     sceneName("buy_rain"),         sceneName("buy_wind"),
                                   sceneName("buy_partly_cloudy")};
  static const NameId truckButton = sceneName("TruckButton");
  static const NameId factoryButton = sceneName("FactoryCollectButton");
  static const NameId locked = sceneName("Locked");
  const vector3df p = cursorPoint();
  // A button a lesson has locked (it takes no press) looks so, and does not light up.
  auto highlight = [&p](CBaseNode* bg) {
    if (!bg) return;
    const CBaseNode* button = bg->getParent();
    const NameId& state = button && !button->getCanBeHit() ? locked : bg->isPointInside(p) ? hitState() : normalState();
    bg->setState(state, nullptr, NameId());
  };
  for (const NameId& button : buttons) highlight(grandChild(Interface, button, bgName()));
  for (u32 i = 0; i < Buildings.size(); ++i) Buildings[i]->showOverwork(p);
  for (u32 i = 0; i < Quests.size(); ++i) Quests[i]->showOverwork(p);
  if (Truck) highlight(grandChild(Truck->getTruckNode(), truckButton, bgName()));
  if (Factory) {
    // Unlike the other buttons, whose state is set on every call, the factory button is set back
    // to Normal only when it is not already in that state.
    if (CBaseNode* bg = grandChild(Factory->getBuildingNode(), factoryButton, bgName())) {
      if (bg->isPointInside(p)) {
        bg->setState(hitState(), nullptr, NameId());
      } else if (!bg->getCurrentState() || bg->getCurrentState()->getName() != normalState()) {
        bg->setState(normalState(), nullptr, NameId());
      }
    }
  }
}

}  // namespace game
