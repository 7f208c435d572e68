// Hands a video image to the platform's cursor control, which takes plain ARGB pixels.
#pragma once

#include "engine/core/Types.h"

namespace quarl {
class ICursorControl;
}

namespace quarl::video {

class CImage;

// Null brings back the system's arrow; an image without pixels changes nothing.
void setCursorImage(ICursorControl* cursor, const CImage* image, s32 hotspotX, s32 hotspotY);

}  // namespace quarl::video
