/*
 * Keeps the registered cue prototypes sorted by name id, plus the list of instances that are
 * playing, and answers the system flow update and audio driver events. Playing by name finds the
 * prototype by binary search, and the prototype clones itself and appends the clone through
 * addPlaying. Each update advances every instance, announces those that stopped and removes them,
 * then starts the next queued cue when none are playing. Per-group records give volumes, default
 * fades, a pause flag and a limit on concurrent instances, and canStart applies that limit.
 */
#include "engine/audio/SoundManager.h"

#include "engine/platform/QuarlDeviceStub.h"

namespace quarl {

QUARL_BEGIN_EVENT_MAP(CSoundManager, IEventHandler)
  QUARL_EVENT_ENTRY(CEventSystemFlowUpdate, onUpdate)
  QUARL_EVENT_ENTRY(CEventAudioDriverChanging, onAudioDriverChanging)
  QUARL_EVENT_ENTRY(CEventAudioDriverCreated, onAudioDriverCreated)
QUARL_END_EVENT_MAP()

namespace {

u32 nameOrder(const NameId& name) { return static_cast<u32>(name.getId()); }

// Lets go of every entry the test picks, leaving it ownerless. Registered cues keep their
// sorted order; the playing list's order does not matter.
template <typename Pick>
void releaseWhere(array<CSoundCue*>& list, bool keepOrder, Pick pick) {
  // After an erase, i is not advanced, because another entry now sits in slot i and must be tested
  // too.
  for (u32 i = 0; i < list.size();) {
    if (!pick(list[i])) {
      ++i;
      continue;
    }
    CSoundCue* cue = list[i];
    if (keepOrder) list.erase(i);
    else list.eraseFast(i);
    cue->setOwner(nullptr);
    cue->drop();
  }
}

}  // namespace

CSoundManager::CSoundManager(IAudioDriver* driver) : driver(driver) {
  addEventMask(EventCategory::Device | EventCategory::SystemFlow);
  if (driver) driver->grab();
}

CSoundManager::~CSoundManager() {
  for (CSoundCue* cue : cues) {
    cue->setOwner(nullptr);
    cue->drop();
  }
  cues.clear();
  // The instances' sounds go before the driver that made them.
  for (CSoundCue* instance : playing) {
    instance->setOwner(nullptr);
    instance->drop();
  }
  playing.clear();
  if (driver) driver->drop();
}

// Lower-bound search over the ids. Example: ids 3, 7, 9 give slot 1 for id 7; for id 8 they give
// slot 2, where findCue sees 9 and reports nothing.
u32 CSoundManager::cueSlot(const NameId& name) const {
  u32 low = 0, high = cues.size();
  while (low < high) {
    const u32 middle = (low + high) / 2;
    if (nameOrder(cues[middle]->getName()) < nameOrder(name)) low = middle + 1;
    else high = middle;
  }
  return low;
}

CSoundCue* CSoundManager::findCue(const NameId& name) const {
  const u32 slot = cueSlot(name);
  return slot < cues.size() && cues[slot]->getName() == name ? cues[slot] : nullptr;
}

CSoundCue* CSoundManager::play(const NameId& name, bool onlyIfNotPlaying, s32 fadeInMs) {
  if (onlyIfNotPlaying && isPlaying(name)) return nullptr;
  CSoundCue* cue = findCue(name);
  if (!cue) return nullptr;
  // 0 asks for the group's default; a negative value means no fade.
  if (fadeInMs == 0) fadeInMs = getGroup(cue->getGroup()).fadeInMs;
  return cue->play(fadeInMs);
}

void CSoundManager::stop(const NameId& name, s32 fadeOutMs) {
  // Only the first instance with that name is stopped.
  for (CSoundCue* instance : playing) {
    if (instance->getName() != name) continue;
    if (fadeOutMs == 0) fadeOutMs = getGroup(instance->getGroup()).fadeOutMs;
    instance->stop(fadeOutMs);
    return;
  }
}

bool CSoundManager::isPlaying(const NameId& name) const {
  for (CSoundCue* instance : playing)
    if (instance->getName() == name) return true;
  return false;
}

bool CSoundManager::isGroupPlaying(s32 group) const {
  for (CSoundCue* instance : playing)
    if (instance->getGroup() == group) return true;
  return false;
}

void CSoundManager::stopGroup(s32 group) {
  for (CSoundCue* instance : playing)
    if (group == kMasterGroup || instance->getGroup() == group) instance->stop(0);
}

void CSoundManager::setGroupPaused(bool paused, s32 group) {
  // The master group's pause is not recorded, so it reaches only the instances playing now.
  if (group != kMasterGroup) getGroup(group).paused = paused;
  for (CSoundCue* instance : playing)
    if (group == kMasterGroup || instance->getGroup() == group) instance->setPaused(paused);
}

void CSoundManager::setGroupVolume(f32 volume, s32 group) {
  getGroup(group).volume = volume;
  updateVolumes(group);
}

f32 CSoundManager::getGroupVolume(s32 group) { return getGroup(group).volume; }

SSoundGroup& CSoundManager::getGroup(s32 group) { return groups[group]; }

bool CSoundManager::addCue(CSoundCue* cue) {
  if (!cue) return false;
  const u32 slot = cueSlot(cue->getName());
  if (slot < cues.size() && cues[slot]->getName() == cue->getName()) return false;
  cue->grab();
  cues.insert(cue, slot);
  cue->setOwner(this);
  cue->updateVolume();
  return true;
}

void CSoundManager::removeCue(CSoundCue* cue) {
  if (!cue) return;
  releaseWhere(playing, false, [cue](CSoundCue* instance) { return instance == cue; });
  const u32 slot = cueSlot(cue->getName());
  if (slot < cues.size() && cues[slot]->getName() == cue->getName()) {
    CSoundCue* registered = cues[slot];
    cues.erase(slot);
    registered->setOwner(nullptr);
    registered->drop();
  }
}

void CSoundManager::removeGroupCues(s32 group) {
  const auto inGroup = [group](CSoundCue* cue) { return cue->getGroup() == group; };
  releaseWhere(cues, true, inGroup);
  releaseWhere(playing, false, inGroup);
}

void CSoundManager::queueCue(const NameId& name) { queue.push_back(name); }

bool CSoundManager::canStart(CSoundCue* cue) {
  const SSoundGroup& record = getGroup(cue->getGroup());
  // A muted group starts nothing rather than starting it silently.
  if (record.volume == 0.0f) return false;
  if (record.maxPlaying == 0) return true;
  u32 count = 0;
  CSoundCue* oldest = nullptr;
  // playing is only appended to, so the first matching instance is the oldest one. Instances
  // fading out or without a variant do not count toward the limit.
  for (CSoundCue* instance : playing) {
    if (!instance->hasCurrentVariant() || instance->getFadeState() == ESFS_FADING_OUT ||
        instance->getGroup() != cue->getGroup())
      continue;
    if (!oldest) oldest = instance;
    ++count;
  }
  // Example: maxPlaying 2 with two counted instances refuses the start, or fades out the oldest
  // and allows it, depending on onFull.
  if (count < record.maxPlaying) return true;
  switch (record.onFull) {
    case ESGF_REFUSE:
      return false;
    case ESGF_STOP_OLDEST:
      oldest->stop(getGroup(oldest->getGroup()).fadeOutMs);
      return true;
    default:
      return true;
  }
}

void CSoundManager::addPlaying(CSoundCue* instance) {
  if (!instance) return;
  instance->grab();
  playing.push_back(instance);
}

void CSoundManager::removePlaying(CSoundCue* instance) {
  // Every occurrence goes, each dropping one reference.
  for (u32 i = 0; i < playing.size();) {
    if (playing[i] != instance) {
      ++i;
      continue;
    }
    playing.eraseFast(i);
    instance->drop();
  }
}

void CSoundManager::updateVolumes(s32 group) {
  for (CSoundCue* cue : cues)
    if (group == kMasterGroup || cue->getGroup() == group) cue->updateVolume();
  for (CSoundCue* instance : playing)
    if (group == kMasterGroup || instance->getGroup() == group) instance->updateVolume();
}

void CSoundManager::announceFinished(CSoundCue* instance) {
  auto* event = new CEventSoundFinished(instance);
  // The cue's own listeners hear the event first. With tracking on, the device handles it next,
  // and when the device does not consume it the event goes to the device and its children.
  instance->onEvent(event);
  if (instance->getTrackPlayStates()) {
    if (CQuarlDeviceStub* device = getDevice()) {
      if (!device->onEvent(event)) device->dispatchEvent(SendMode::SelfThenChildren, event);
    }
  }
  event->drop();
}

bool CSoundManager::onUpdate(CEventSystemFlowUpdate* event) {
  const u32 elapsed = event->getStep();
  // Indexes, not iterators: a handler of the finished event may play, stop or add cues.
  for (u32 i = 0; i < playing.size();) {
    CSoundCue* instance = playing[i];
    instance->update(elapsed);
    if (instance->getState() != ESS_STOPPED) {
      ++i;
      continue;
    }
    // The extra reference keeps the instance alive even if a handler removes it from playing.
    instance->grab();
    announceFinished(instance);
    // The handlers may have moved it; the oldest occurrence goes, keeping the others' order.
    for (u32 j = 0; j < playing.size(); ++j) {
      if (playing[j] != instance) continue;
      playing.erase(j);
      instance->drop();
      // What follows it moved into its slot and is examined next.
      i = j;
      break;
    }
    instance->drop();
  }

  if (playing.empty() && !queue.empty()) {
    // One queued cue per update, and only once nothing plays. A name that has no cue is still
    // dequeued.
    if (CSoundCue* cue = findCue(queue[0])) cue->play(getGroup(cue->getGroup()).fadeInMs);
    queue.erase(0);
  }
  return false;
}

bool CSoundManager::onAudioDriverChanging(CEventAudioDriverChanging*) {
  if (driver) driver->drop();
  driver = nullptr;
  return false;
}

bool CSoundManager::onAudioDriverCreated(CEventAudioDriverCreated* event) {
  IAudioDriver* created = event->getAudioDriver();
  // The new driver is grabbed before the old one is dropped, so passing the same driver keeps it
  // alive.
  if (created) created->grab();
  if (driver) driver->drop();
  driver = created;
  return false;
}

}  // namespace quarl
