// The message box node: its parts from the template, texts and captions, button presses and
// the hooks the scene manager opens boxes with.
#include "engine/ui/MessageBoxNode.h"

#include "engine/scene/SceneManager.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/TextNode.h"

namespace quarl::scene {

// Only the press notification is routed here; every other event falls through to the scene node's
// own event handling.
QUARL_BEGIN_EVENT_MAP(CMessageBoxNode, CSceneNode)
  QUARL_EVENT_ENTRY(CEventNodePressedNotify, onButtonPressed)
QUARL_END_EVENT_MAP()

CMessageBoxNode::CMessageBoxNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CSceneNode(key, parentNode, manager), result(0), titleChild(nullptr), bodyChild(nullptr) {}

// The destructor drops the references that applyTemplate took on the title, body and button
// children.
CMessageBoxNode::~CMessageBoxNode() { releaseParts(); }

const stringw& CMessageBoxNode::staticTypeName() {
  static const stringw typeName(u"MessageBoxNode");
  return typeName;
}

NameId CMessageBoxNode::titleChildName() {
  static const NameId id(stringc("TitleText"));
  return id;
}
NameId CMessageBoxNode::bodyChildName() {
  static const NameId id(stringc("BodyText"));
  return id;
}
NameId CMessageBoxNode::buttonChildName() {
  static const NameId id(stringc("Button"));
  return id;
}

const stringw& CMessageBoxNode::getTypeName() const { return staticTypeName(); }
const stringw& CMessageBoxNode::getClassName() const { return staticTypeName(); }
s32 CMessageBoxNode::getTypeId() const { return NodeClassId::MessageBox; }
bool CMessageBoxNode::isKindOf(s32 classId) const {
  return classId == NodeClassId::MessageBox || CSceneNode::isKindOf(classId);
}

// The copy gets this node's content key and state and is then loaded. When a parent is given, the
// reference from new is dropped. Without a parent, the caller keeps that reference.
CBaseNode* CMessageBoxNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  CMessageBoxNode* copy = new CMessageBoxNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

// This must run before the parts are found again. Otherwise each applyTemplate would leave one
// extra reference on every child it found before.
void CMessageBoxNode::releaseParts() {
  dropAndNull(titleChild);
  dropAndNull(bodyChild);
  for (u32 i = 0; i < buttons.size(); ++i) buttons[i]->drop();
  buttons.clear();
}

// Parts are looked up only among the direct children of the template root. The first child named
// "TitleText" that casts to a text node wins, and likewise for "BodyText". Every child named
// "Button" that casts to a button is kept, in child order, so button i matches caption i and
// result i.
void CMessageBoxNode::applyTemplate() {
  if (!sceneManager) return;
  CSceneNode::applyTemplate();
  releaseParts();
  CControlNode* root = getTemplateRoot();
  if (!root) return;
  const array<CBaseNode*>& parts = root->getChildren();
  for (u32 i = 0; i < parts.size(); ++i) {
    CBaseNode* part = parts[i];
    if (!titleChild && part->getName() == titleChildName())
      if (CTextNode* text = castToTextNode(part)) titleChild = text;
    if (!bodyChild && part->getName() == bodyChildName())
      if (CTextNode* text = castToTextNode(part)) bodyChild = text;
  }
  // The grabs happen once, after the search. The loop may test several candidates but keeps only
  // the first match.
  if (titleChild) titleChild->grab();
  if (bodyChild) bodyChild->grab();
  for (u32 i = 0; i < parts.size(); ++i) {
    if (parts[i]->getName() != buttonChildName()) continue;
    if (CButtonNode* button = castToButtonNode(parts[i])) {
      button->grab();
      buttons.push_back(button);
    }
  }
  // Texts set before the template was applied now reach the new children.
  passTexts();
}

// This repeats what setTitle, setBody and setButtonTexts do, for parts that were found after those
// values were stored.
void CMessageBoxNode::passTexts() {
  if (titleChild) titleChild->setText(title);
  if (bodyChild) bodyChild->setText(body);
  static const stringw empty;
  for (u32 i = 0; i < buttons.size(); ++i) buttons[i]->setText(i < captions.size() ? captions[i] : empty);
}

void CMessageBoxNode::setTitle(const stringw& text) {
  title = text;
  if (titleChild) titleChild->setText(title);
}

void CMessageBoxNode::setBody(const stringw& text) {
  body = text;
  if (bodyChild) bodyChild->setText(body);
}

void CMessageBoxNode::setButtonTexts(const array<stringw>& newCaptions) {
  captions = newCaptions;
  static const stringw empty;
  for (u32 i = 0; i < buttons.size(); ++i) buttons[i]->setText(i < captions.size() ? captions[i] : empty);
}

// The index in the buttons array becomes the result. For example, pressing the third "Button"
// child gives 2. Navigation uses delay 0 and the box's configured from and to states.
bool CMessageBoxNode::onButtonPressed(CEventNodePressedNotify* event) {
  for (u32 i = 0; i < buttons.size(); ++i) {
    if (event->getNode() != buttons[i]) continue;
    result = static_cast<s32>(i);
    navigateBack(0, navBackFromState(), navBackToState());
    return true;
  }
  return false;
}

// Buttons are tried only when the scene node's own routing did not handle the event. A disabled or
// hidden box passes nothing to them.
bool CMessageBoxNode::sendEventToChildren(u32 mode, IEvent* event) {
  if (CSceneNode::sendEventToChildren(mode, event)) return true;
  if (!isEnabled() || !isVisible()) return false;
  for (u32 i = 0; i < buttons.size(); ++i)
    if (buttons[i]->sendEvent(mode, event)) return true;
  return false;
}

namespace {

CMessageBoxNode* createBox() { return new CMessageBoxNode(nullptr, nullptr, nullptr); }
CSceneNode* boxAsScene(CMessageBoxNode* box) { return box; }
void boxSetButtonTexts(CMessageBoxNode* box, const array<stringw>& captions) { box->setButtonTexts(captions); }
void boxSetTitle(CMessageBoxNode* box, const stringw& title) { box->setTitle(title); }
void boxSetBody(CMessageBoxNode* box, const stringw& body) { box->setBody(body); }
// A scene that is not a message box reads as result 0, the same as pressing the first button.
s32 boxResult(CSceneNode* box) {
  CMessageBoxNode* messageBox = castToMessageBoxNode(box);
  return messageBox ? messageBox->getResult() : 0;
}

// The initialiser is positional, so the functions must follow the order of the fields of
// SMessageBoxHooks.
const SMessageBoxHooks kHooks = {&createBox, &boxAsScene, &boxSetButtonTexts, &boxSetTitle, &boxSetBody, &boxResult};

}  // namespace

void installMessageBoxHooks() { setMessageBoxHooks(&kHooks); }

}  // namespace quarl::scene
