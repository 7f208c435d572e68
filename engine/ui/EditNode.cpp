// The edit node: its parts, the input mask, the keys and the pointer, the cursor placement,
// the property table and serialisation.
#include "engine/ui/EditNode.h"

#include "engine/core/CharClass.h"
#include "engine/core/PropertyData.h"
#include "engine/core/Timer.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/scene/KeyCodes.h"
#include "engine/ui/TextNode.h"
#include "engine/video/Matrix4.h"

namespace quarl::scene {

namespace {

// Marks an unlimited maximum length. serialize leaves it out, and both length checks in
// OnEventKeyInputDown skip it.
constexpr s32 kNoLimit = -1;

// The control characters that the mask letters "R" and "T" let through. Enter inserts the line
// feed.
constexpr wchar kLineFeed = 10;
constexpr wchar kCarriageReturn = 13;
constexpr wchar kTab = 9;

// The device's real clock; null without a device.
CTimer* realClock() {
  CQuarlDeviceStub* device = getDevice();
  return device ? device->getTimer() : nullptr;
}

// Accessor pairs for the property table below. Setting Text goes through setText, so it also moves
// the cursor and restarts the key delay.
void setTextProperty(CEditNode& node, const PropertyHolder& v) { node.setText(propertyAsStringW(v)); }
void getTextProperty(PropertyHolder& out, const CEditNode& node) { makeStringWProperty(out, node.getText()); }
// Stored unchecked. A negative length other than -1 lets no character or line break in, because
// every text size is at least that large.
void setMaxLengthProperty(CEditNode& node, const PropertyHolder& v) { node.setMaxTextLength(propertyToInt(v)); }
void getMaxLengthProperty(PropertyHolder& out, const CEditNode& node) {
  makeIntProperty(out, node.getMaxTextLength());
}
void setMaskProperty(CEditNode& node, const PropertyHolder& v) { node.setInputMask(propertyAsString(v)); }
void getMaskProperty(PropertyHolder& out, const CEditNode& node) { makeStringProperty(out, node.getInputMask()); }

}  // namespace

// The parts stay null until applyTemplate finds them. Column -1 means the cursor stands before the
// first character of its line, and the All flags match the empty mask.
CEditNode::CEditNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CControlNode(key, parentNode, manager),
      textChild(nullptr),
      cursorChild(nullptr),
      cursorLine(0),
      cursorColumn(-1),
      lastTextSetTime(0),
      maxTextLength(kNoLimit),
      maskFlags(EditMaskFlag::All) {}

CEditNode::~CEditNode() {
  dropAndNull(textChild);
  dropAndNull(cursorChild);
}

const stringw& CEditNode::staticTypeName() {
  static const stringw typeName(u"EditNode");
  return typeName;
}

NameId CEditNode::textChildName() {
  static const NameId name(stringc("Text"));
  return name;
}

NameId CEditNode::cursorChildName() {
  static const NameId name(stringc("Cursor"));
  return name;
}

const stringw& CEditNode::getTypeName() const { return staticTypeName(); }
const stringw& CEditNode::getClassName() const { return staticTypeName(); }
s32 CEditNode::getTypeId() const { return NodeClassId::Edit; }
bool CEditNode::isKindOf(s32 classId) const { return classId == NodeClassId::Edit || CControlNode::isKindOf(classId); }

const array<PropertyDescriptor>& CEditNode::staticPropertyTable() {
  using C = CEditNode;
  static const array<PropertyDescriptor> table = extendPropertyTable<CControlNode>({
      propertyDescriptor<C, setTextProperty, getTextProperty>("Text"),
      propertyDescriptor<C, setMaxLengthProperty, getMaxLengthProperty>("MaxTextLength"),
      propertyDescriptor<C, setMaskProperty, getMaskProperty>("InputMask"),
  });
  return table;
}

CBaseNode* CEditNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  // Falls back to this node's manager. With a parent, the creation reference is dropped and the
  // copy is left to the parent; without one, the caller receives it.
  if (!manager) manager = sceneManager;
  CEditNode* copy = new CEditNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

// setText runs against the copy's own parts. If they exist, the cursor goes to the end and the key
// delay restarts.
void CEditNode::copyFrom(CBaseNode* source, CSceneManager* manager) {
  CControlNode::copyFrom(source, manager);
  CEditNode* other = castToEditNode(source);
  if (!other) return;
  setText(other->text);
  maxTextLength = other->maxTextLength;
  setInputMask(other->inputMask);
}

// --- text, mask and parts ---

void CEditNode::setText(const stringw& value) {
  // Neither the mask nor the maximum length applies here. The text is kept even without parts, and
  // applyTemplate hands it on once they are found.
  text = value;
  if (!textChild) return;
  textChild->setText(text);
  cursorLine = 0;
  // The column is the index of the character the cursor follows. For a one-line "abc" it becomes
  // 2, after the c; an empty text gives -1.
  cursorColumn = static_cast<s32>(textChild->getText().size()) - 1;
  placeCursor();
  // keysHeldBack compares against this time. Without a device it keeps its old value.
  if (CTimer* clock = realClock()) lastTextSetTime = clock->getRealTime();
}

// Each recognised letter sets its bit, and repeats change nothing. "0a" gives Digit|Letter = 3. A
// mask made only of other characters leaves 0, and then acceptsCharacter refuses everything.
void CEditNode::setInputMask(const stringc& mask) {
  inputMask = mask;
  if (mask.empty()) {
    maskFlags = EditMaskFlag::All;
    return;
  }
  maskFlags = 0;
  for (u32 i = 0; i < mask.size(); ++i) {
    switch (mask[i]) {
      case '0': maskFlags |= EditMaskFlag::Digit; break;
      case 'A': case 'a': maskFlags |= EditMaskFlag::Letter; break;
      case 'S': case 's': maskFlags |= EditMaskFlag::Blank; break;
      case 'R': case 'r': maskFlags |= EditMaskFlag::LineBreak; break;
      case 'T': case 't': maskFlags |= EditMaskFlag::Tab; break;
      default: break;
    }
  }
}

// A key event with no character carries 0 and is always refused. Otherwise the first class in the
// mask that matches accepts the character.
bool CEditNode::acceptsCharacter(wchar c) const {
  if (c == 0) return false;
  // Key translation delivers controls for Escape, Ctrl+letter and the like: never a name's text.
  if (maskFlags == EditMaskFlag::All) return !isControlChar(c);
  if ((maskFlags & EditMaskFlag::LineBreak) && (c == kCarriageReturn || c == kLineFeed)) return true;
  if ((maskFlags & EditMaskFlag::Tab) && c == kTab) return true;
  if ((maskFlags & EditMaskFlag::Digit) && isDigitChar(c)) return true;
  if ((maskFlags & EditMaskFlag::Letter) && isLetterChar(c)) return true;
  if ((maskFlags & EditMaskFlag::Blank) && isBlankChar(c)) return true;
  return false;
}

void CEditNode::applyTemplate() {
  // The old parts are released before searching, so a changed template never leaves stale
  // pointers. The cursor is looked for only under the text part, so a template without "Text" has
  // no cursor either.
  if (!sceneManager) return;
  CControlNode::applyTemplate();
  dropAndNull(textChild);
  dropAndNull(cursorChild);
  if (CControlNode* root = getTemplateRoot()) {
    holdReference(textChild, castToTextNode(root->findChild(textChildName(), 1)));
    if (textChild) holdReference(cursorChild, textChild->findChild(cursorChildName(), 1));
  }
  // The text is the player's own, shown as typed: a "%tag%" in it is no dictionary tag.
  if (textChild) textChild->setExpandsTags(false);
  // Whatever the template shows, the cursor is there only while the field has the focus.
  if (cursorChild) cursorChild->setVisible(focused);
  // Shows the stored text in the newly found part and places the cursor. This also restarts the
  // key delay.
  setText(text);
}

void CEditNode::setFocused(bool value) {
  // focused is read after the base call, so the cursor follows whatever state the base settled on.
  CControlNode::setFocused(value);
  if (cursorChild) cursorChild->setVisible(focused);
}

// --- cursor ---

s32 CEditNode::lineLength(s32 line) const {
  // Dereferences textChild, so callers must have a text part. Every caller in this file checks for
  // one first. lineLength(-1) is 0.
  const array<stringw>& lines = textChild->getLines();
  if (line < 0 || static_cast<u32>(line) >= lines.size()) return 0;
  return static_cast<s32>(lines[static_cast<u32>(line)].size());
}

s32 CEditNode::lastLine() const { return static_cast<s32>(textChild->getLines().size()) - 1; }

// Column -1 takes the left edge of the line's first character; any other column takes the right
// edge of that character. The cursor is the text part's child, so these coordinates are the text
// part's own.
void CEditNode::placeCursor() {
  if (!textChild || !cursorChild) return;
  const f32 x = cursorColumn == -1 ? textChild->getCharRect(cursorLine, 0).upperLeft.x
                                   : textChild->getCharRect(cursorLine, cursorColumn).lowerRight.x;
  const f32 y = textChild->getLineOffsetY(cursorLine);
  cursorChild->setPosition(vector3df(x, y, 0.0f));
}

// Raw edits change only the text part, so the stored copy is read back from it. This does not
// touch lastTextSetTime, so typing is never held back by its own edits. The drop releases this
// method's reference once the event is queued.
void CEditNode::finishEdit() {
  text = textChild->getText();
  placeCursor();
  CEventValueChanged* changed = new CEventValueChanged(this);
  queueEventToParent(SendMode::SelfThenParents, changed);
  changed->drop();
}

// --- input ---

bool CEditNode::keysHeldBack() const {
  // Without a device there is no clock to measure the delay against.
  CTimer* clock = realClock();
  if (!clock) return false;
  // Wraps with the clock: the keys wait while at most the delay has passed.
  return clock->getRealTime() - lastTextSetTime <= kKeyDelay;
}

bool CEditNode::OnEventMouseInputLMouseDown(CEventMouseInputLMouseDown* event) {
  // If the base declines the press, the cursor does not move.
  if (!CControlNode::OnEventMouseInputLMouseDown(event)) return false;
  if (!textChild) return true;
  vector3df point(static_cast<f32>(event->getX()), static_cast<f32>(event->getY()), 0.0f);
  video::matrix4 inverse;
  // Maps the pointer into the text part's space. If the matrix has no inverse, the raw point is
  // used.
  if (textChild->getWorldMatrix().getInverse(inverse)) inverse.transformVect(point);
  // Writes the hit line and column straight into the cursor fields.
  textChild->getCharAt(vector2df(point.x, point.y), &cursorLine, &cursorColumn);
  placeCursor();
  return true;
}

bool CEditNode::OnEventKeyInputDown(CEventKeyInputDown* event) {
  // Without a text part every key is consumed, including those the control itself would handle.
  if (!textChild) return true;
  // Keys that arrive within kKeyDelay of the last set text are swallowed whole. Text set at 1000
  // and a key read at 1080 gives 80, which is held back; at 1101 the gap is 101 and the key
  // passes.
  if (keysHeldBack()) return true;

  switch (event->getKeyCode()) {
    case kKeyBackspace:
      if (cursorLine == 0 && cursorColumn == -1) return true;
      if (cursorColumn == -1) {
        // At the start of a later line: the line break before it goes, the lines join.
        const s32 previous = cursorLine - 1;
        // With lines "ab" and "cd" and the cursor at (1,-1), joinAt is 2. The character at (0,2)
        // is erased and the cursor lands at (0,1), after the b.
        const s32 joinAt = lineLength(previous);
        textChild->eraseChar(previous, joinAt);
        cursorLine = previous;
        cursorColumn = joinAt - 1;
      } else {
        // Erases the character the cursor follows and steps back over it.
        textChild->eraseChar(cursorLine, cursorColumn);
        --cursorColumn;
      }
      finishEdit();
      return true;

    case kKeyEnter:
      // Needs room under the limit and a mask that takes a line feed. The new line starts at
      // column -1. The key is consumed even when nothing is inserted.
      if ((maxTextLength == kNoLimit || static_cast<s32>(text.size()) < maxTextLength) &&
          acceptsCharacter(kLineFeed)) {
        textChild->insertChar(kLineFeed, cursorLine, cursorColumn + 1);
        ++cursorLine;
        cursorColumn = -1;
        finishEdit();
      }
      return true;

    case kKeyEnd:
      // The last character of the line, or -1 when the line is empty.
      cursorColumn = lineLength(cursorLine) - 1;
      placeCursor();
      return true;

    case kKeyHome:
      cursorColumn = -1;
      placeCursor();
      return true;

    case kKeyLeft:
      if (cursorColumn > -1) {
        --cursorColumn;
      } else if (cursorLine > 0) {
        --cursorLine;
        cursorColumn = lineLength(cursorLine) - 1;
      }
      placeCursor();
      return true;

    case kKeyRight:
      // At the end of a line the cursor moves to the start of the next line. On the last line it
      // stays at the end.
      if (cursorColumn + 1 < lineLength(cursorLine)) {
        ++cursorColumn;
      } else {
        cursorColumn = lineLength(cursorLine) - 1;
        if (cursorLine < lastLine()) {
          ++cursorLine;
          cursorColumn = -1;
        }
      }
      placeCursor();
      return true;

    case kKeyUp: {
      // On the top line the key goes to the control. Otherwise the column is cut to the end of the
      // shorter line above, and -1 stays -1.
      if (cursorLine <= 0) return CControlNode::OnEventKeyInputDown(event);
      --cursorLine;
      const s32 last = lineLength(cursorLine) - 1;
      if (cursorColumn > last) cursorColumn = last;
      placeCursor();
      return true;
    }

    case kKeyDown: {
      if (cursorLine >= lastLine()) return CControlNode::OnEventKeyInputDown(event);
      ++cursorLine;
      const s32 last = lineLength(cursorLine) - 1;
      if (cursorColumn != -1 && cursorColumn > last) cursorColumn = last;
      placeCursor();
      return true;
    }

    case kKeyDelete:
      // Announced also when nothing follows the cursor.
      textChild->eraseChar(cursorLine, cursorColumn + 1);
      finishEdit();
      return true;

    default:
      break;
  }

  const wchar c = event->getCharacter();
  // Characters the mask refuses go to the control. Characters refused only by a full field are
  // consumed silently.
  if (!acceptsCharacter(c)) return CControlNode::OnEventKeyInputDown(event);
  if (maxTextLength != kNoLimit && static_cast<s32>(text.size()) >= maxTextLength) return true;
  // Inserts after the cursor and moves the cursor past the new character.
  textChild->insertChar(c, cursorLine, cursorColumn + 1);
  ++cursorColumn;
  finishEdit();
  return true;
}

// --- serialisation ---

void CEditNode::serialize(CPropertyCollection& collection) {
  CControlNode::serialize(collection);
  // Only values that differ from the constructor's defaults are written.
  if (!text.empty()) collection.setStringW("Text", text);
  // Against the constructor's default, so every length reads back as it was.
  if (maxTextLength != kNoLimit) collection.setInt("MaxTextLength", maxTextLength);
  if (!inputMask.empty()) collection.setString("InputMask", inputMask);
}

void CEditNode::deserialize(const CPropertyCollection& collection) {
  CControlNode::deserialize(collection);
  // Text comes in through setText and the mask through setInputMask, so the cursor and mask flags
  // are rebuilt. The length is stored raw and is not applied to the loaded text.
  if (collection.hasProperty("Text")) setText(propertyAsStringW(collection.getProperty("Text")));
  if (collection.hasProperty("MaxTextLength"))
    maxTextLength = propertyToInt(collection.getProperty("MaxTextLength"));
  if (collection.hasProperty("InputMask")) setInputMask(propertyAsString(collection.getProperty("InputMask")));
}

}  // namespace quarl::scene
