// What the core and the scene graph need of the content manager: loading by type code and path
// against a stack of search paths, and writing paths back relative to that stack. Also the
// part of an atlas texture that property values read, so the core never sees the atlas class.
#pragma once

#include "engine/core/ContentObject.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

namespace ContentTypes {
constexpr ContentType Image = fourcc('i', 'm', 'a', 'g');
constexpr ContentType ImageTexture = fourcc('i', 't', 'e', 'x');
constexpr ContentType AtlasTexture = fourcc('a', 't', 'e', 'x');
constexpr ContentType AtlasTextureCollection = fourcc('a', 't', 'x', 'c');
constexpr ContentType Font = fourcc('f', 'o', 'n', 't');
constexpr ContentType Sound = fourcc('i', 's', 'n', 'd');
constexpr ContentType SoundPack = fourcc('s', 'n', 'd', 'p');
constexpr ContentType ParticleEmitter = fourcc('p', 'e', 'm', 't');
constexpr ContentType ParticleSystem = fourcc('p', 'r', 't', 'c');
constexpr ContentType SceneNode = fourcc('s', 'n', 'o', 'd');
}  // namespace ContentTypes

// Virtual base so that the real manager can also be an event handler with one count.
class IContentManager : public virtual IReferenceCounted {
public:
  ~IContentManager() override {}

  // A new reference for the caller, or null when nothing loads (an empty path gives null at
  // once). With relative set the path is first resolved against the top search path.
  virtual IContentObject* getContent(ContentType type, const stringw& path, bool relative) = 0;
  // The path relative to the top search path, with '/' separators; used when writing paths.
  virtual void makeRelativePath(stringw& out, const stringw& path) = 0;
  // A file's path goes on top while that file loads or saves, so paths inside it are relative
  // to its folder.
  virtual void pushSearchPath(const stringw& path) = 0;
  // Answers the removed path. The bottom entry (the empty path) is never popped: the answer is
  // then empty.
  virtual stringw popSearchPath() = 0;
};

// Numbered frames of an animation: "sprites/walk0003.png" is frame 3 with prefix
// "sprites/walk" and suffix ".png". The suffix runs from the last '.' (empty without one, or
// when it is the first character); the frame is the digit run just before that '.', -1 when
// there is none or its value does not fit an s32; the prefix is everything before the run
// (empty without a '.').
void splitFrameName(const stringw& path, stringw& prefix, s32& frame, stringw& suffix);

// The content part of an atlas texture, one frame of a texture atlas. The content subsystem's
// atlas texture derives from it; the property values step animations through its frame fields.
class IAtlasTexture : public IContentObject {
public:
  // The frame fields follow from the key's path.
  IAtlasTexture(const ContentKey& key, u32 flags);
  ~IAtlasTexture() override {}

  ContentType getContentType() const override { return ContentTypes::AtlasTexture; }

  s32 getFrameNumber() const { return frameNumber; }
  const stringw& getFramePrefix() const { return framePrefix; }
  const stringw& getFrameSuffix() const { return frameSuffix; }

private:
  s32 frameNumber;
  stringw framePrefix;
  stringw frameSuffix;
};

}  // namespace quarl
