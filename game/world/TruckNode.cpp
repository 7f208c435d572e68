// The truck and the level statistics.
#include "game/world/TruckNode.h"

#include <algorithm>

#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/TextNode.h"
#include "game/world/WorldServices.h"

namespace game {

using scene::CBaseNode;
using scene::CControlNode;
using scene::CSceneManager;

// Zeroes every counter, including those updateCargoText never shows.
void GCargoCounters::clear() { std::fill(std::begin(values), std::end(values), 0u); }

// 8 minus 5 leaves 3, while 5 minus 8 and 5 minus 5 both leave 0, so a counter never wraps below
// zero.
void GCargoCounters::takeFrom(Index index, u32 amount) {
  values[index] = values[index] > amount ? values[index] - amount : 0u;
}

void GQuestFlags::clear() { std::fill(std::begin(values), std::end(values), u8(0)); }
void GQuestCounts::clear() { std::fill(std::begin(values), std::end(values), 0u); }

// Kinds 0 to 10 keep their number, and 15 and 16 take entries 11 and 12, filling the 13 entries.
// Kinds 11 to 14 and all others get -1 and are not counted.
s32 questEntryOf(QuestKind kind) {
  if (kind >= 0 && kind <= 10) return kind;
  if (kind == 15) return 11;
  if (kind == 16) return 12;
  return -1;
}

// Leaves every pointer null; the destructor and updateCargoText both check for null.
GTruckNode::GTruckNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager)
    : CBaseNode(key, parentNode, manager), truckNode(nullptr), cargoText(nullptr), extra(nullptr) {}

GTruckNode::GTruckNode(const ContentKey* key, CBaseNode* parentNode, CSceneManager* manager, CBaseNode* levelNode,
                       CBaseNode* cargoTextNode, CBaseNode* extraNode)
    : GTruckNode(key, parentNode, manager) {
  // The control node gets an empty content key of its own.
  const ContentKey empty;
  // The given manager holds the templates even when the parent has taken over another one.
  truckNode = new CControlNode(&empty, parentNode, manager);
  // Without a manager, template collection or "Truck" template, the truck node stays empty.
  if (manager)
    if (CBaseNode* templates = manager->getTemplateCollection())
      if (CBaseNode* source = templates->findChild(NameId("Truck"), 1)) source->cloneChildrenAndStatesInto(truckNode);
  if (levelNode) truckNode->setPosition(levelNode->getPosition());
  truckNode->setName(NameId("truck"));
  cargoText = cargoTextNode;
  extra = extraNode;
}

// Only truckNode is released here; the destructor does nothing for cargoText or extra.
GTruckNode::~GTruckNode() {
  if (truckNode) truckNode->drop();
}

const stringw& GTruckNode::staticTypeName() {
  static const stringw typeName(u"GTruckNode");
  return typeName;
}
const stringw& GTruckNode::getTypeName() const { return staticTypeName(); }
const stringw& GTruckNode::getClassName() const { return staticTypeName(); }
s32 GTruckNode::getTypeId() const { return kTruckNodeClassId; }
bool GTruckNode::isKindOf(s32 classId) const { return classId == kTruckNodeClassId || CBaseNode::isKindOf(classId); }

// The copy is built with the short constructor, so it has no truck node until copyFrom fills it.
// With a parent, the creation reference is dropped after the copy is set up; without one, the
// caller gets it.
CBaseNode* GTruckNode::clone(CBaseNode* newParent, CSceneManager* manager) {
  if (!manager) manager = sceneManager;
  GTruckNode* copy = new GTruckNode(&getContentKey(), newParent, manager);
  copy->copyFrom(this, manager);
  copy->onLoaded();
  if (newParent) copy->drop();
  return copy;
}

// The truck does no per-frame work here.
bool GTruckNode::run(u32 /*elapsedMs*/) { return false; }

// With corn 3 and wood 2, the others zero, and four text children: child 0 reads the corn line,
// child 1 the wood line, and children 2 and 3 are emptied. Wheat, melon, pineapple, banana and
// coffee counters never appear.
void GTruckNode::updateCargoText() {
  if (!cargoText) return;
  struct Shown {
    GCargoCounters::Index index;
    const char* key;
  };
  static constexpr Shown shown[] = {
      {GCargoCounters::CornCollected, "HrvCorn"},    {GCargoCounters::GrapeCollected, "HrvGrape"},
      {GCargoCounters::OrangeCollected, "HrvOrange"}, {GCargoCounters::CannedCorn, "OverWorkCorn"},
      {GCargoCounters::CannedGrape, "OverWorkGrape"}, {GCargoCounters::CannedOrange, "OverWorkOrange"},
      {GCargoCounters::Wood, "Wood"},                 {GCargoCounters::Stone, "Stone"},
      {GCargoCounters::Milk, "Milk"},                 {GCargoCounters::Cheese, "Cheese"}};
  const u32 childCount = cargoText->getChildCount();
  u32 line = 0;
  const stringw none;
  for (const Shown& entry : shown) {
    const u32 value = cargo.values[entry.index];
    if (value == 0) continue;
    // More lines than text children: the rest have nowhere to go.
    if (line >= childCount) break;
    stringw text = dictionaryText(entry.key);
    text += u": ";
    text += stringw(value);
    if (scene::CTextNode* node = scene::castToTextNode(cargoText->getChild(line))) node->setText(text);
    ++line;
  }
  for (; line < childCount; ++line)
    if (scene::CTextNode* node = scene::castToTextNode(cargoText->getChild(line))) node->setText(none);
}

// A count of 2 drops to 1 and the flag stays. A count of 1 drops to 0 and the flag clears. A count
// of 0 stays 0.
void GTruckNode::onQuestRemoved(QuestKind kind) {
  const s32 entry = questEntryOf(kind);
  if (entry < 0) return;
  u32& count = questCounts.values[entry];
  // Never below 0: a removal without a recorded site leaves the records as they are.
  if (count > 0) --count;
  if (count == 0) questFlags.values[entry] = 0;
}

// Unknown kinds are ignored, so they never reach the arrays.
void GTruckNode::onQuestAdded(QuestKind kind) {
  const s32 entry = questEntryOf(kind);
  if (entry < 0) return;
  questFlags.values[entry] = 1;
  ++questCounts.values[entry];
}

// The factory creates trucks by this type name through the short constructor.
void registerTruckNode(scene::CNodeFactory& factory) {
  factory.registerNodeType(GTruckNode::staticTypeName(), &scene::CNodeFactory::createNodeOf<GTruckNode>);
}

}  // namespace game
