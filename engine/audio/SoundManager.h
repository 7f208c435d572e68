// The one place through which the engine and the game play sounds by name: registered cues,
// numbered groups with volume, pause, a limit and default fades, and the playing instances,
// advanced and collected on every engine update.
#pragma once

#include "engine/audio/SoundCue.h"
#include "engine/core/Map.h"

namespace quarl {

// What a full group does with a new instance.
enum E_SOUND_GROUP_FULL : s32 {
  ESGF_REFUSE = 0,
  ESGF_STOP_OLDEST = 1,
  ESGF_ALLOW = 2,  // and every other value
};

struct SSoundGroup {
  s32 onFull = ESGF_REFUSE;
  s32 fadeOutMs = 0;
  s32 fadeInMs = 0;
  // 0 = unlimited.
  u32 maxPlaying = 0;
  f32 volume = 1.0f;
  // New instances of the group start paused.
  bool paused = false;
};

class CSoundManager : public IEventHandler, public ISoundCuePlayer {
  QUARL_DECLARE_EVENT_MAP()
public:
  // The master group: its volume scales every cue.
  static constexpr s32 kMasterGroup = -1;

  explicit CSoundManager(IAudioDriver* driver);
  ~CSoundManager() override;

  CSoundCue* play(const NameId& name, bool onlyIfNotPlaying, s32 fadeInMs) override;
  void stop(const NameId& name, s32 fadeOutMs);
  bool isPlaying(const NameId& name) const;
  bool isGroupPlaying(s32 group) const;
  void stopGroup(s32 group);
  void setGroupPaused(bool paused, s32 group);
  void setGroupVolume(f32 volume, s32 group);
  f32 getGroupVolume(s32 group);
  SSoundGroup& getGroup(s32 group);
  bool addCue(CSoundCue* cue);
  void removeCue(CSoundCue* cue);
  void removeGroupCues(s32 group);
  void queueCue(const NameId& name);
  bool canStart(CSoundCue* cue);
  void addPlaying(CSoundCue* instance);
  void removePlaying(CSoundCue* instance);
  void updateVolumes(s32 group);

  IAudioDriver* getAudioDriver() const { return driver; }
  // The registered cue of that name, or null.
  CSoundCue* findCue(const NameId& name) const;
  u32 getPlayingCount() const { return playing.size(); }
  CSoundCue* getPlaying(u32 index) const { return playing[index]; }
  u32 getQueueLength() const { return queue.size(); }

  virtual bool onUpdate(CEventSystemFlowUpdate* event);
  virtual bool onAudioDriverChanging(CEventAudioDriverChanging* event);
  virtual bool onAudioDriverCreated(CEventAudioDriverCreated* event);

private:
  // Index of the first registered cue whose id is not below the name's.
  u32 cueSlot(const NameId& name) const;
  void announceFinished(CSoundCue* instance);

  IAudioDriver* driver;
  map<s32, SSoundGroup> groups;
  // Registered cues sorted by name id: an ordered map that also lets cues go.
  array<CSoundCue*> cues;
  array<CSoundCue*> playing;
  array<NameId> queue;
};

}  // namespace quarl
