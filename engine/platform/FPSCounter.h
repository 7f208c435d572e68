// Frames and primitives per second, measured over windows of at least 1.5 seconds. The common
// video driver owns one and registers every frame with it.
#pragma once

#include "engine/core/Types.h"

namespace quarl {

class CFPSCounter {
public:
  // Until the first window closes the counter answers 60 frames per second.
  s32 getFPS() const { return fps; }
  u32 getPrimitivesLastFrame() const { return primitivesLastFrame; }
  u32 getPrimitivesPerSecond() const { return primitivesPerSecond; }
  u32 getPrimitivesTotal() const { return primitivesTotal; }

  // now in milliseconds; the window closes once more than 1499 ms have passed since it opened
  // (the first one opens at 0). A clock that went back counts as a very long window.
  void registerFrame(u32 now, u32 primitives);

private:
  s32 fps = 60;
  u32 primitivesLastFrame = 0;
  u32 windowStart = 0;
  u32 framesInWindow = 0;
  u32 primitivesInWindow = 0;
  u32 primitivesPerSecond = 0;
  u32 primitivesTotal = 0;
};

}  // namespace quarl
