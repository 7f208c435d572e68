// Class names of the events: one fixed text, one static string per class, made on first use.
#include "engine/core/Events.h"

#define QUARL_EV_CLASS_NAME(Class, ...)                        \
  const ::quarl::stringw& Class::getClassName() const {        \
    static const ::quarl::stringw name(u"#thisClassName");     \
    return name;                                               \
  }

namespace quarl {

QUARL_EV_CLASS_NAME(IEvent)
QUARL_EVENT_TABLE(QUARL_EV_CLASS_NAME, QUARL_EV_CLASS_NAME, QUARL_EV_CLASS_NAME, QUARL_EV_CLASS_NAME)

}  // namespace quarl

namespace game {
QUARL_GAME_EVENT_TABLE(QUARL_EV_CLASS_NAME, QUARL_EV_CLASS_NAME, QUARL_EV_CLASS_NAME, QUARL_EV_CLASS_NAME)
}  // namespace game
