/*
 * Builds and parses the level-button and profile key names, fills a level choice from a player's
 * progress, and runs its hover and focus passes and the shared menu-button routing.
 * setUpLevelButtons gathers the forty buttons and hands them to markLevelButtons. markLevelButtons
 * returns the zero-based position of the one button it hovered, the kind of index focusLevelChoice
 * keeps hovered. The marks and the change-login names are interned once in function-local statics.
 */
#include "game/scenes/LevelChoice.h"

#include <cstdio>

#include "engine/content/Profile.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/scenes/SceneFlow.h"

namespace game {

using namespace quarl;
using namespace quarl::scene;

NameId levelButtonName(u32 level) {
  char text[24];
  std::snprintf(text, sizeof(text), "Level%uButton", level);
  return sceneName(text);
}

u32 levelOfButton(const stringc& name) {
  unsigned level = 0;
  char rest[8] = {};
  // sscanf must report exactly one conversion: a second one means text follows "Button", so
  // "Level7ButtonX" gives 2 and returns 0.
  if (std::sscanf(name.c_str(), "Level%uButton%7s", &level, rest) != 1) return 0;
  // The round trip rejects names that still yield one conversion, such as "Level07Button" or a
  // name that stops at "Level7".
  if (level < 1 || level > kLevelCount || name != levelButtonName(level).getName()) return 0;
  return level;
}

stringc levelProgressKey(u32 level) {
  char text[16];
  std::snprintf(text, sizeof(text), "Level%u", level);
  return stringc(text);
}

SLevelProgress readLevelProgress(const content::CProfile* profile) {
  SLevelProgress progress;
  for (u32 i = 0; i < kLevelCount; ++i)
    progress.values[i] = profile ? profile->getInt(levelProgressKey(i + 1)) : LevelProgress::Locked;
  return progress;
}

u32 setUpLevelButtons(CBaseNode* root, const SLevelProgress& progress, EFinishedMark finished,
                      array<CControlNode*>& buttons) {
  // first marks where the new forty start, so the copy gives markLevelButtons a list whose index 0
  // is level 1 even when buttons already held other controls. With no root all forty are null and
  // are skipped.
  const u32 first = buttons.size();
  for (u32 i = 0; i < kLevelCount; ++i)
    buttons.push_back(root ? castToControlNode(namedChild(root, levelButtonName(i + 1))) : nullptr);
  array<CControlNode*> levelButtons;
  for (u32 i = 0; i < kLevelCount; ++i) levelButtons.push_back(buttons[first + i]);
  return markLevelButtons(levelButtons, progress, finished);
}

u32 markLevelButtons(const array<CControlNode*>& buttons, const SLevelProgress& progress, EFinishedMark finished) {
  static const NameId bg = sceneName("bg");
  struct Mark {
    s32 value;
    NameId node;
  };
  static const Mark marks[] = {{LevelProgress::Gold, sceneName("gold")},
                               {LevelProgress::Silver, sceneName("silver")},
                               {LevelProgress::Bronze, sceneName("bronze")},
                               {LevelProgress::Finished, sceneName("ok")}};
  // With EFinishedMark::Open only the three medals have marks, so a Finished level falls through
  // to the open branch and can be preselected.
  const u32 markCount = finished == EFinishedMark::Ok ? 4 : 3;

  // Starting at the last position lets the first open level pass i <= selected; later open ones
  // fail it, so at most one button is hovered. Example: Gold, Locked, Open, Open selects index 2.
  // With no open level 39 is returned, hovered only if that level is open.
  u32 selected = kLevelCount - 1;
  for (u32 i = 0; i < kLevelCount && i < buttons.size(); ++i) {
    CControlNode* button = buttons[i];
    if (!button) continue;
    const s32 value = progress.values[i];
    // Another player's marks may be showing.
    button->setHovered(false);
    bool marked = false;
    for (u32 m = 0; m < markCount; ++m) {
      const bool shows = value == marks[m].value;
      // Every mark node is written, so marks left from an earlier call are hidden unless they
      // still match.
      setNodeVisible(grandChild(button, bg, marks[m].node), shows);
      marked = marked || shows;
    }
    if (marked) {
      button->setVisible(true);
      continue;
    }
    if (value == LevelProgress::Locked) {
      button->setVisible(false);
      continue;
    }
    // Open, or any value no one writes.
    button->setVisible(true);
    if (i <= selected) {
      selected = i;
      button->setHovered(true);
    }
  }
  return selected;
}

void focusLevelChoice(const array<CControlNode*>& list, const vector3df& point, u32 selectedLevel) {
  for (u32 i = 0; i < list.size(); ++i) {
    CControlNode* control = list[i];
    if (!control) continue;
    // The selected control keeps its hover and its focus is left untouched; a selectedLevel past
    // the list, such as kNoLevel, matches none.
    if (i == selectedLevel) {
      control->setHovered(true);
      continue;
    }
    control->setHovered(false);
    control->setFocused(control->isPointInside(point) && control->isVisible());
  }
}

void highlightChangeLogin(CBaseNode* root, const vector3df& point) {
  // Runs with the update task: the names are interned once.
  static const NameId buttonName = sceneName("ChangeLoginButton");
  static const NameId textName = sceneName("Text");
  static const NameId hit = sceneName("Hit");
  static const NameId normal = sceneName("Normal");
  CTextNode* text = castToTextNode(grandChild(root, buttonName, textName));
  if (!text) return;
  text->setState(text->isPointInside(point) ? hit : normal, nullptr, NameId());
}

bool pressSharedMenuButton(CSceneNode* scene, const stringc& name) {
  const NameId from = CSceneNode::navFromState();
  const NameId to = CSceneNode::navToState();
  if (name == "ResumeButton") {
    scene->navigateBack(0, CSceneNode::navBackFromState(), CSceneNode::navBackToState());
  } else if (name == "OptionsButton") {
    scene->navigateTo(stringw(u"scenes/OptionsScene.qscn"), true, from, to);
  } else if (name == "HelpButton") {
    scene->navigateTo(stringw(u"scenes/HelpScene.qscn"), true, from, to);
  } else if (name == "MainMenuButton") {
    if (GGameController* controller = getGameController()) controller->loadNextLevel();
  } else if (name == "QuitButton") {
    scene->navigateTo(stringw(u"scenes/QuitScene.qscn"), true, noTransToState(), to);
  } else if (name == "ChangeLoginButton") {
    scene->navigateTo(stringw(u"scenes/SelectPlayerScene.qscn"), true, from, to);
  } else if (name == "BackButton") {
    scene->navigateTo(stringw(u"scenes/ChoiceLevelScene.qscn"), false, from, to);
  } else {
    // Names not listed return false, leaving the caller to answer its own buttons.
    return false;
  }
  return true;
}

}  // namespace game
