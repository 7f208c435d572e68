// The frame-name rule shared by atlas textures and the atlas-texture property values.
#include "engine/core/ContentManager.h"

namespace quarl {

void splitFrameName(const stringw& path, stringw& prefix, s32& frame, stringw& suffix) {
  prefix = stringw();
  suffix = stringw();
  frame = -1;

  const s32 dot = path.findLast(u'.');
  if (dot < 0) return;
  if (dot > 0) suffix = path.subString(static_cast<u32>(dot), path.size());

  u32 start = static_cast<u32>(dot);
  while (start > 0 && path[start - 1] >= u'0' && path[start - 1] <= u'9') --start;
  prefix = path.subString(0, start);

  // A run too long for an s32 (a date stamp, say) is no frame number: stepping through it
  // could not be done anyway, and it must not wrap into a wrong frame.
  s64 value = 0;
  for (u32 i = start; i < static_cast<u32>(dot); ++i) {
    value = value * 10 + (path[i] - u'0');
    if (value > 0x7FFFFFFF) return;
  }
  if (start < static_cast<u32>(dot)) frame = static_cast<s32>(value);
}

IAtlasTexture::IAtlasTexture(const ContentKey& key, u32 flags) : IContentObject(key, flags), frameNumber(-1) {
  splitFrameName(key.getName(), framePrefix, frameNumber, frameSuffix);
}

}  // namespace quarl
