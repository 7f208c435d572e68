// Every event class of the engine (and the game's user events), generated from the one table in
// Event.h. Payload pointers are plain and non-owning: an event never grabs what it names, so the
// classes it points at are only declared here and the core depends on no other engine folder.
#pragma once

#include <type_traits>

#include "engine/core/Event.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {
class IAudioDriver;
class ISound;
class CSoundCue;
}  // namespace quarl
namespace quarl::video {
class IVideoDriver;
}  // namespace quarl::video
namespace quarl::scene {
class CBaseNode;
class CSceneNode;
class CSceneManager;
class CNodeState;
class CBaseAnimator;
}  // namespace quarl::scene

namespace quarl::detail {
// Numbers, flags and pointers come back by value, strings and name ids by reference.
template <typename T>
using EventFieldResult = std::conditional_t<std::is_scalar_v<T>, T, const T&>;
}  // namespace quarl::detail

// --- generator helpers: apply a field macro to each (type, member, getter) of a row ---
#define QUARL_EV_CAT_(a, b) a##b
// The extra level lets the arguments expand first, so the count made by QUARL_EV_COUNT is pasted
// as a digit rather than as the macro's name.
#define QUARL_EV_CAT(a, b) QUARL_EV_CAT_(a, b)
#define QUARL_EV_COUNT_(_1, _2, _3, _4, _5, _6, _7, _8, N, ...) N
// The arguments push the descending numbers along so the ninth slot holds the count: for (a, b, c)
// the slots fill as a, b, c, 8, 7, 6, 5, 4 and N is 3. Nine fields would put a field into N, so a
// row holds at most eight. The trailing comma keeps the variadic part non-empty when there are
// exactly eight.
#define QUARL_EV_COUNT(...) QUARL_EV_COUNT_(__VA_ARGS__, 8, 7, 6, 5, 4, 3, 2, 1, )
// This strips one pair of parentheses, turning a parenthesised list such as (T, name) into its
// bare elements.
#define QUARL_EV_UNPAREN(...) __VA_ARGS__

// Without separator.
#define QUARL_EV_EACH(M, ...) __VA_OPT__(QUARL_EV_CAT(QUARL_EV_EACH_, QUARL_EV_COUNT(__VA_ARGS__))(M, __VA_ARGS__))
// Each field arrives parenthesised as (type, member, getter), so M a is a call of M with those
// three arguments.
#define QUARL_EV_EACH_1(M, a) M a
#define QUARL_EV_EACH_2(M, a, ...) M a QUARL_EV_EACH_1(M, __VA_ARGS__)
#define QUARL_EV_EACH_3(M, a, ...) M a QUARL_EV_EACH_2(M, __VA_ARGS__)
#define QUARL_EV_EACH_4(M, a, ...) M a QUARL_EV_EACH_3(M, __VA_ARGS__)
#define QUARL_EV_EACH_5(M, a, ...) M a QUARL_EV_EACH_4(M, __VA_ARGS__)
#define QUARL_EV_EACH_6(M, a, ...) M a QUARL_EV_EACH_5(M, __VA_ARGS__)
#define QUARL_EV_EACH_7(M, a, ...) M a QUARL_EV_EACH_6(M, __VA_ARGS__)
#define QUARL_EV_EACH_8(M, a, ...) M a QUARL_EV_EACH_7(M, __VA_ARGS__)

// Comma-separated, for parameter and argument lists.
#define QUARL_EV_JOIN(M, ...) __VA_OPT__(QUARL_EV_CAT(QUARL_EV_JOIN_, QUARL_EV_COUNT(__VA_ARGS__))(M, __VA_ARGS__))
// The parent's constructor parameters come as one parenthesised list of (type, name) pairs,
// unwrapped here so each pair reaches M.
#define QUARL_EV_JOIN_LIST(M, list) QUARL_EV_JOIN(M, QUARL_EV_UNPAREN list)
#define QUARL_EV_JOIN_1(M, a) M a
#define QUARL_EV_JOIN_2(M, a, ...) M a, QUARL_EV_JOIN_1(M, __VA_ARGS__)
#define QUARL_EV_JOIN_3(M, a, ...) M a, QUARL_EV_JOIN_2(M, __VA_ARGS__)
#define QUARL_EV_JOIN_4(M, a, ...) M a, QUARL_EV_JOIN_3(M, __VA_ARGS__)
#define QUARL_EV_JOIN_5(M, a, ...) M a, QUARL_EV_JOIN_4(M, __VA_ARGS__)
#define QUARL_EV_JOIN_6(M, a, ...) M a, QUARL_EV_JOIN_5(M, __VA_ARGS__)
#define QUARL_EV_JOIN_7(M, a, ...) M a, QUARL_EV_JOIN_6(M, __VA_ARGS__)
#define QUARL_EV_JOIN_8(M, a, ...) M a, QUARL_EV_JOIN_7(M, __VA_ARGS__)

#define QUARL_EV_PARAM(T, name, getter) T name
// This starts with a comma because it follows the parent's initializer, and name(name) fills the
// member from the parameter of the same name.
#define QUARL_EV_INIT(T, name, getter) , name(name)
#define QUARL_EV_MEMBER(T, name, getter) T name;
#define QUARL_EV_GETTER(T, name, getter) \
  ::quarl::detail::EventFieldResult<T> getter() const { return name; }
#define QUARL_EV_PARENT_PARAM(T, name) T name
#define QUARL_EV_PARENT_ARG(T, name) name

// What every class has: its id, and the kind-of test that walks up the parent column.
#define QUARL_EV_IDENTITY(Class, id, Parent)                                 \
public:                                                                      \
  static constexpr ::quarl::u32 getStaticType() { return id; }               \
  const ::quarl::stringw& getClassName() const override;                     \
  ::quarl::u32 getType() const override { return getStaticType(); }          \
  bool isKindOf(::quarl::u32 typeId) const override {                        \
    return typeId == getStaticType() || Parent::isKindOf(typeId);            \
  }

// The getters stay under the public access left by the identity block and the constructor; only
// the stored members become private.
#define QUARL_EV_FIELDS(...)                   \
  QUARL_EV_EACH(QUARL_EV_GETTER, __VA_ARGS__) \
private:                                       \
  QUARL_EV_EACH(QUARL_EV_MEMBER, __VA_ARGS__)

// This is the only definer that hands a category to its parent's constructor; SUB calls the parent
// with no arguments, and EXTEND forwards only the parent's own parameters.
#define QUARL_EV_DEFINE_ROOT(Class, id, Parent, category, ...)                                        \
  class Class : public Parent {                                                                       \
    QUARL_EV_IDENTITY(Class, id, Parent)                                                              \
    explicit Class(QUARL_EV_JOIN(QUARL_EV_PARAM, __VA_ARGS__))                                        \
        : Parent(category) QUARL_EV_EACH(QUARL_EV_INIT, __VA_ARGS__) {}                               \
    QUARL_EV_FIELDS(__VA_ARGS__)                                                                      \
  };

#define QUARL_EV_DEFINE_SUB(Class, id, Parent, ...)                                                   \
  class Class : public Parent {                                                                       \
    QUARL_EV_IDENTITY(Class, id, Parent)                                                              \
    explicit Class(QUARL_EV_JOIN(QUARL_EV_PARAM, __VA_ARGS__))                                        \
        : Parent() QUARL_EV_EACH(QUARL_EV_INIT, __VA_ARGS__) {}                                       \
    QUARL_EV_FIELDS(__VA_ARGS__)                                                                      \
  };

// This adds no fields and inherits the parent's constructors, so the new class carries the same
// payload under its own id, and its isKindOf still answers true for the parent's id.
#define QUARL_EV_DEFINE_SAME(Class, id, Parent) \
  class Class : public Parent {                 \
    QUARL_EV_IDENTITY(Class, id, Parent)        \
    using Parent::Parent;                       \
  };

// The constructor takes the parent's parameters first and forwards them to the parent, then takes
// and stores its own fields.
#define QUARL_EV_DEFINE_EXTEND(Class, id, Parent, parentParams, ...)                                  \
  class Class : public Parent {                                                                       \
    QUARL_EV_IDENTITY(Class, id, Parent)                                                              \
    explicit Class(QUARL_EV_JOIN_LIST(QUARL_EV_PARENT_PARAM, parentParams),                           \
                   QUARL_EV_JOIN(QUARL_EV_PARAM, __VA_ARGS__))                                        \
        : Parent(QUARL_EV_JOIN_LIST(QUARL_EV_PARENT_ARG, parentParams))                               \
              QUARL_EV_EACH(QUARL_EV_INIT, __VA_ARGS__) {}                                            \
    QUARL_EV_FIELDS(__VA_ARGS__)                                                                      \
  };

namespace quarl {
// The table receives the four definers in this order: root, sub, same, extend.
QUARL_EVENT_TABLE(QUARL_EV_DEFINE_ROOT, QUARL_EV_DEFINE_SUB, QUARL_EV_DEFINE_SAME, QUARL_EV_DEFINE_EXTEND)
}  // namespace quarl

namespace game {
// The same definers build the game's classes inside namespace game; the macros name engine types
// through ::quarl:: so they still resolve there.
QUARL_GAME_EVENT_TABLE(QUARL_EV_DEFINE_ROOT, QUARL_EV_DEFINE_SUB, QUARL_EV_DEFINE_SAME, QUARL_EV_DEFINE_EXTEND)
}  // namespace game
