// A named sound of the game: interchangeable variants, a group, a volume and a looping flag.
// Registered cues are prototypes; every play makes a clone that carries one playback (its
// variant, its time and its fade).
#pragma once

#include "engine/audio/AudioDriver.h"
#include "engine/core/Array.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/SoundCuePlayer.h"

namespace quarl {

namespace io {
class IXMLReader;
}
class CSoundManager;

enum ESoundFadeState : s32 {
  ESFS_NONE = 0,
  ESFS_FADING_IN = 1,
  ESFS_FADING_OUT = 2,
};

// Its own listeners hear its sound-finished event: the map has no entries of its own, but
// routing through it offers the event to the listener lists.
class CSoundCue : public IEventHandler, public ISoundCueInstance {
  QUARL_DECLARE_EVENT_MAP()
public:
  // A stop with a fade asked this early stops at once.
  static constexpr u32 kMinPlayedForFadeMs = 50;

  explicit CSoundCue(const NameId& name);
  ~CSoundCue() override;

  // Reads the attributes and the "Sound" children of a "SoundCue" element; sounds come from
  // the content manager relative to its search path. A file that does not load is named in a
  // warning unless it is among the reported ones (several cues may name it); it is added there.
  void readFromXml(io::IXMLReader* reader, IContentManager* contentManager, array<stringw>* reported = nullptr);

  // 0 no current variant, 1 its sound is paused, 2 otherwise.
  s32 getState() override;
  // A new instance owned by the owner's playing list, or null.
  CSoundCue* play(s32 fadeInMs) override;
  s32 stop(s32 fadeOutMs) override;
  void update(u32 elapsedMs);
  void setPaused(bool paused);
  void setVolume(f32 volume);
  void setGroup(s32 group);
  void setLoop(bool loop);
  void updateVolume();
  CSoundCue* clone(CSoundManager* owner);
  // Starts one variant, avoiding the index given (-1 avoids none).
  bool chooseVariant(s32 avoid = -1);

  CSoundManager* getOwner() const { return owner; }
  void setOwner(CSoundManager* manager) { owner = manager; }
  const NameId& getName() const { return name; }
  s32 getGroup() const { return group; }
  f32 getVolume() const { return volume; }
  f32 getEffectiveVolume() const { return effectiveVolume; }
  bool getLoop() const { return loop; }
  bool getTrackPlayStates() const { return trackPlayStates; }
  void setTrackPlayStates(bool value) { trackPlayStates = value; }
  u32 getElapsed() const { return elapsed; }
  s32 getFadeState() const { return fadeState; }
  s32 getFadePosition() const { return fadePosition; }
  s32 getFadeDuration() const { return fadeDuration; }
  s32 getCurrentVariant() const { return current; }
  bool hasCurrentVariant() const { return current >= 0; }
  // The variant takes over the caller's reference; null is ignored.
  void addVariant(ISound* sound);
  u32 getVariantCount() const { return variants.size(); }
  ISound* getVariant(u32 index) const { return variants[index]; }

private:
  CSoundManager* owner;
  NameId name;
  s32 group;
  f32 volume;
  f32 effectiveVolume;
  bool loop;
  bool trackPlayStates;
  u32 elapsed;
  s32 fadeState;
  s32 fadePosition;
  s32 fadeDuration;
  array<ISound*> variants;
  s32 current;
};

// The cues of one sound pack file, in file order; the content manager shares the pack.
class CSoundPack : public IContentObject {
public:
  explicit CSoundPack(const ContentKey& key);
  ~CSoundPack() override;

  IContentObject* cloneContent() override { return nullptr; }
  ContentType getContentType() const override { return ContentTypes::SoundPack; }

  void readFromXml(io::IXMLReader* reader);
  // Whether the reading reached the end of "SoundPack": false for a cut or foreign file.
  bool isComplete() const { return complete; }
  void registerCues(CSoundManager* manager);
  void unregisterCues(CSoundManager* manager);

  u32 getCueCount() const { return cues.size(); }
  CSoundCue* getCue(u32 index) const { return cues[index]; }

private:
  array<CSoundCue*> cues;
  bool complete = false;
};

}  // namespace quarl
