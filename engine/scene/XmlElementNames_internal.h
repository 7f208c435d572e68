// Element names more than one scene source reads or writes, made once on first use.
#pragma once

#include "engine/core/String.h"

namespace quarl::scene {

inline const stringw& propertiesElement() {
  static const stringw name(u"Properties");
  return name;
}

inline const stringw& stateElement() {
  static const stringw name(u"State");
  return name;
}

}  // namespace quarl::scene
