// What the UI nodes need of the sound manager: playing a cue by name and holding the instance it
// gives. The UI and audio libraries stand side by side above the core, so neither names the
// other: the audio library implements both interfaces and installs the locator.
#pragma once

#include "engine/core/NameRegistry.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl {

// One playing instance of a cue.
class ISoundCueInstance : public virtual IReferenceCounted {
public:
  ~ISoundCueInstance() override {}

  // 0 stopped, 1 paused, 2 playing.
  virtual s32 getState() = 0;
  // Fades out over fadeOutMs (when it has played long enough), else stops at once; -1 when
  // nothing plays.
  virtual s32 stop(s32 fadeOutMs) = 0;
  // A new playing instance of the same cue, owned by the manager; null when refused.
  virtual ISoundCueInstance* play(s32 fadeInMs) = 0;
};

class ISoundCuePlayer {
public:
  // A new playing instance owned by the manager (grab it to keep it), or null: no such cue, its
  // group refused, or onlyIfNotPlaying and one plays. fadeInMs 0 is the group's default.
  virtual ISoundCueInstance* play(const NameId& name, bool onlyIfNotPlaying, s32 fadeInMs) = 0;

protected:
  ~ISoundCuePlayer() {}
};

using SoundCuePlayerLocator = ISoundCuePlayer* (*)();
// The audio library installs how the device's sound manager is found; null removes it.
void installSoundCuePlayerLocator(SoundCuePlayerLocator locator);
// Null when nothing is installed or there is no sound manager.
ISoundCuePlayer* getSoundCuePlayer();

}  // namespace quarl
