// Facts about and services of the operating system (version text, clipboard, memory); the
// platform device makes one first thing and the device owns it for its whole life.
#pragma once

#include "engine/core/ReferenceCounted.h"

namespace quarl {

class IOSServices : public virtual IReferenceCounted {
public:
  ~IOSServices() override {}
};

}  // namespace quarl
