// Events: the reference-counted base every happening travels in, the category bits handlers
// filter on, and the one table of event classes from which the type ids here and the classes in
// Events.h are both generated, so an id can never drift from its class.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

// A handler's mask is ANDed with an event's category; zero means the walk skips the handler.
namespace EventCategory {
enum : u32 {
  Device = 0x1,
  SystemFlow = 0x2,
  KeyInput = 0x4,
  MouseInput = 0x8,
  Node = 0x20,
  Sound = 0x40,
  User = 0x1000,
  All = 0xFFFFFFFFu,
};
}  // namespace EventCategory

// The event classes, parents before children. Row kinds:
//   ROOT(Class, id, Parent, category, fields...)  fixes the category; Parent has no payload
//   SUB(Class, id, Parent, fields...)             adds fields to a parent without payload
//   SAME(Class, id, Parent)                       the parent's payload and constructor
//   EXTEND(Class, id, Parent, (parent params), fields...)  the parent's payload plus its own
// A field is (type, member, getter). Constructors take the payload in field order.
// Types are spelled relative to namespace quarl: forward declarations sit in Events.h.
#define QUARL_EVENT_TABLE(ROOT, SUB, SAME, EXTEND)                                                \
  SAME(IEventGenericInput, 3, IEvent)                                                             \
  ROOT(CEventDevice, 1, IEvent, EventCategory::Device)                                            \
  ROOT(IEventSystemFlow, 2, IEvent, EventCategory::SystemFlow)                                    \
  ROOT(IEventKeyInput, 4, IEventGenericInput, EventCategory::KeyInput, (wchar, character, getCharacter), \
       (u32, keyCode, getKeyCode), (bool, shift, isShiftDown), (bool, control, isControlDown),      \
       (bool, alt, isAltDown))                                                                    \
  ROOT(IEventMouseInput, 5, IEventGenericInput, EventCategory::MouseInput, (s32, x, getX), (s32, y, getY)) \
  ROOT(IEventNode, 8, IEvent, EventCategory::Node)                                                \
  ROOT(CEventSound, 9, IEvent, EventCategory::Sound)                                              \
  SUB(CEventDeviceParametersApplied, 10, CEventDevice)                                            \
  SUB(CEventVideoDriverCreated, 11, CEventDevice, (video::IVideoDriver*, videoDriver, getVideoDriver)) \
  SUB(CEventAudioDriverChanging, 12, CEventDevice)                                                \
  SUB(CEventAudioDriverCreated, 13, CEventDevice, (IAudioDriver*, audioDriver, getAudioDriver))   \
  SUB(CEventDisplayChanged, 14, CEventDevice, (u32, bitsPerPixel, getBitsPerPixel), (u32, width, getWidth), \
      (u32, height, getHeight))                                                                   \
  SUB(CEventWindowResized, 15, CEventDevice, (u32, width, getWidth), (u32, height, getHeight))    \
  SUB(CEventSystemFlowUpdate, 19, IEventSystemFlow, (u32, step, getStep))                         \
  SUB(CEventSystemFlowRender, 20, IEventSystemFlow)                                               \
  SUB(CEventSystemFlowWindowActivate, 22, IEventSystemFlow, (bool, active, isActive))             \
  SUB(CEventSystemFlowAppActivate, 23, IEventSystemFlow, (bool, active, isActive))                \
  SUB(CEventSystemFlowCloseRequest, 24, IEventSystemFlow)                                         \
  SUB(CEventSystemFlowClose, 25, IEventSystemFlow)                                                \
  SAME(CEventMouseInputMove, 26, IEventMouseInput)                                                \
  SAME(CEventMouseInputLMouseDown, 27, IEventMouseInput)                                          \
  SAME(CEventMouseInputRMouseDown, 28, IEventMouseInput)                                          \
  SAME(CEventMouseInputMMouseDown, 29, IEventMouseInput)                                          \
  SAME(CEventMouseInputLMouseUp, 30, IEventMouseInput)                                            \
  SAME(CEventMouseInputRMouseUp, 31, IEventMouseInput)                                            \
  SAME(CEventMouseInputMMouseUp, 32, IEventMouseInput)                                            \
  EXTEND(CEventMouseInputWheel, 36, IEventMouseInput, ((s32, x), (s32, y)), (f32, wheelDelta, getWheelDelta)) \
  SAME(CEventKeyInputDown, 37, IEventKeyInput)                                                    \
  SAME(CEventKeyInputUp, 38, IEventKeyInput)                                                      \
  SUB(CEventSceneAttached, 42, IEventNode, (scene::CSceneManager*, sceneManager, getSceneManager)) \
  SUB(CEventTemplateCollectionChanged, 43, IEventNode, (scene::CBaseNode*, collection, getCollection)) \
  SUB(CEventSceneTransition, 45, IEventNode, (scene::CSceneNode*, from, getFrom), (scene::CSceneNode*, to, getTo), \
      (bool, forward, isForward))                                                                 \
  SAME(CEventSceneTransitionFinished, 46, CEventSceneTransition)                                  \
  SAME(CEventSceneTransitionStarted, 47, CEventSceneTransition)                                   \
  SUB(CEventMessageBoxResult, 48, IEventNode, (s32, result, getResult))                           \
  SUB(CEventTab, 49, IEventNode, (scene::CBaseNode*, oldPage, getOldPage), (scene::CBaseNode*, newPage, getNewPage)) \
  SAME(CEventTabSelected, 50, CEventTab)                                                          \
  SAME(CEventTabChanged, 51, CEventTab)                                                           \
  SUB(CEventNodePress, 52, IEventNode, (scene::CBaseNode*, from, getFrom), (scene::CBaseNode*, to, getTo)) \
  SAME(CEventNodePressNotify, 53, CEventNodePress)                                                \
  SUB(CEventNodeRelease, 54, IEventNode, (scene::CBaseNode*, from, getFrom), (scene::CBaseNode*, to, getTo)) \
  SAME(CEventNodeReleaseNotify, 55, CEventNodeRelease)                                            \
  SUB(CEventNodeHover, 56, IEventNode, (scene::CBaseNode*, from, getFrom), (scene::CBaseNode*, to, getTo)) \
  SAME(CEventNodeHoverNotify, 57, CEventNodeHover)                                                \
  SUB(CEventNodeUnhover, 58, IEventNode, (scene::CBaseNode*, from, getFrom), (scene::CBaseNode*, to, getTo)) \
  SAME(CEventNodeUnhoverNotify, 59, CEventNodeUnhover)                                            \
  SUB(CEventNodeFocus, 60, IEventNode, (scene::CBaseNode*, from, getFrom), (scene::CBaseNode*, to, getTo)) \
  SAME(CEventNodeFocusNotify, 61, CEventNodeFocus)                                                \
  SUB(CEventNodeUnfocus, 62, IEventNode, (scene::CBaseNode*, from, getFrom), (scene::CBaseNode*, to, getTo)) \
  SAME(CEventNodeUnfocusNotify, 63, CEventNodeUnfocus)                                            \
  SUB(CEventNodeClick, 64, IEventNode, (scene::CBaseNode*, node, getNode))                        \
  SAME(CEventNodeClickNotify, 65, CEventNodeClick)                                                \
  SUB(CEventNodePressed, 66, IEventNode, (scene::CBaseNode*, node, getNode))                      \
  SAME(CEventNodePressedNotify, 67, CEventNodePressed)                                            \
  SUB(CEventValueChanged, 68, IEventNode, (scene::CBaseNode*, node, getNode))                     \
  SUB(CEventListSelectionChanged, 69, IEventNode, (scene::CBaseNode*, list, getList), (s32, index, getIndex)) \
  SUB(CEventListItemPressed, 70, IEventNode, (scene::CBaseNode*, list, getList), (s32, index, getIndex), \
      (NameId, itemName, getItemName))                                                            \
  SUB(CEventListItemChecked, 71, IEventNode, (scene::CBaseNode*, list, getList), (s32, index, getIndex), \
      (bool, checked, isChecked))                                                                 \
  SUB(CEventListItemHovered, 72, IEventNode, (scene::CBaseNode*, list, getList), (s32, index, getIndex)) \
  SUB(CEventListItemUnhovered, 73, IEventNode, (scene::CBaseNode*, list, getList), (s32, index, getIndex)) \
  SUB(CEventAnimatorFinished, 75, IEventNode, (scene::CBaseAnimator*, animator, getAnimator), (s32, time, getTime), \
      (bool, looped, isLooped))                                                                   \
  SUB(CEventStateEntered, 76, IEventNode, (scene::CNodeState*, state, getState), (NameId, enteredAs, getEnteredAs)) \
  SUB(CEventStateLeft, 77, IEventNode, (scene::CNodeState*, state, getState), (NameId, enteredAs, getEnteredAs), \
      (bool, aborted, isAborted))                                                                 \
  SUB(CEventNodeStateEnd, 78, IEventNode, (scene::CBaseNode*, node, getNode), (NameId, stateName, getStateName)) \
  SUB(CEventNodeStateFinished, 80, IEventNode, (scene::CBaseNode*, node, getNode), (NameId, stateName, getStateName)) \
  SUB(CEventNodeStateRequest, 82, IEventNode, (scene::CBaseNode*, node, getNode), (NameId, stateName, getStateName)) \
  SUB(CEventNodeStateCompleted, 84, IEventNode, (scene::CBaseNode*, node, getNode), (NameId, stateName, getStateName)) \
  SUB(CEventSoundFinished, 88, CEventSound, (CSoundCue*, cue, getCue))                             \
  ROOT(IEventUser, 4096, IEvent, EventCategory::User)

// The game's own user events. They are listed here so that the one table hands out every id;
// the classes live in namespace game. The first shares its parent's id on purpose.
#define QUARL_GAME_EVENT_TABLE(ROOT, SUB, SAME, EXTEND)                        \
  SUB(GEventTextEdited, 4096, ::quarl::IEventUser, (::quarl::stringw, text, getText)) \
  SUB(GEventFBLogin, 4097, ::quarl::IEventUser, (bool, loggedIn, isLoggedIn))  \
  SUB(GEventTWLogin, 4098, ::quarl::IEventUser, (bool, loggedIn, isLoggedIn))

// Type ids by class name, for code that needs the number without the class (switches, tests).
namespace EventTypeId {
#define QUARL_EVENT_ID_ROW(Class, id, ...) Class = id,
enum : u32 {
  IEvent = 0,
  QUARL_EVENT_TABLE(QUARL_EVENT_ID_ROW, QUARL_EVENT_ID_ROW, QUARL_EVENT_ID_ROW, QUARL_EVENT_ID_ROW)
  QUARL_GAME_EVENT_TABLE(QUARL_EVENT_ID_ROW, QUARL_EVENT_ID_ROW, QUARL_EVENT_ID_ROW, QUARL_EVENT_ID_ROW)
  // Ids that handler maps route but no event class carries: nothing ever produces them, and
  // no new class may take them.
  Reserved16 = 16,
  Reserved18 = 18,
  LeftDoubleClick = 33,
  Reserved44 = 44,
  Reserved74 = 74,
};
#undef QUARL_EVENT_ID_ROW
}  // namespace EventTypeId

// Base of every event: created with one reference by its producer, dropped after sending;
// whoever keeps it beyond the call grabs it. Immutable after construction.
class IEvent : public IReferenceCounted {
public:
  static constexpr u32 getStaticType() { return EventTypeId::IEvent; }

  // The same fixed text for every class; events are never told apart by it.
  virtual const stringw& getClassName() const;
  virtual u32 getType() const { return getStaticType(); }
  // True for the class's own id and every id up its parent chain, 0 included.
  virtual bool isKindOf(u32 id) const { return id == getStaticType(); }

  u32 getCategory() const { return category; }

protected:
  explicit IEvent(u32 eventCategory) : category(eventCategory) {}

private:
  u32 category;
};

}  // namespace quarl
