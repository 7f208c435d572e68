/*
 * Implements sound cues and the packs that hold them. A pack reads its cues from XML, and each cue
 * loads its "Sound" children as variants through the content manager; the manager then registers
 * the cues as prototypes. Playing a prototype clones it, picks and starts one variant, and hands
 * the clone to the owner's playing list. The owner's update pass drives the clone's fades and
 * looping through update(), then removes it once getState() reports it stopped. Volumes always
 * combine the cue's own volume with the master group's and the cue group's volumes.
 */
#include "engine/audio/SoundCue.h"

#include <cmath>
#include <typeinfo>

#include "engine/audio/SoundManager.h"
#include "engine/core/EngineServices.h"
#include "engine/content/ContentManager.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/Logger.h"
#include "engine/platform/FileSystem.h"
#include "engine/core/Random.h"
#include "engine/platform/QuarlDeviceStub.h"

namespace quarl {

bool CSoundCue::onEvent(IEvent* event) { return routeEvent(getEventMap(), event); }
const EventMap& CSoundCue::getEventMap() { return IEventHandler::getEventMap(); }

CSoundCue::CSoundCue(const NameId& name)
    : owner(nullptr),
      name(name),
      group(-1),
      volume(1.0f),
      effectiveVolume(1.0f),
      loop(false),
      trackPlayStates(false),
      elapsed(0),
      fadeState(ESFS_NONE),
      fadePosition(0),
      fadeDuration(0),
      current(-1) {
  addEventMask(EventCategory::Sound);
}

CSoundCue::~CSoundCue() {
  for (ISound* sound : variants) sound->drop();
}

void CSoundCue::addVariant(ISound* sound) {
  if (sound) variants.push_back(sound);
}

s32 CSoundCue::getState() {
  if (current < 0) return ESS_STOPPED;
  return variants[current]->getState() == ESS_PAUSED ? ESS_PAUSED : ESS_PLAYING;
}

// The clone's reference from new is dropped once the owner's playing list has grabbed it, so the
// returned pointer is only borrowed. Null comes back when the owner refuses the start, the clone
// fails, or no variant starts.
CSoundCue* CSoundCue::play(s32 fadeInMs) {
  if (!owner || !owner->canStart(this)) return nullptr;
  CSoundCue* instance = clone(owner);
  if (!instance) return nullptr;
  if (!instance->chooseVariant()) {
    instance->drop();
    return nullptr;
  }
  if (fadeInMs > 0) {
    instance->fadeState = ESFS_FADING_IN;
    instance->fadeDuration = fadeInMs;
    instance->fadePosition = 0;
    // The variant is already playing at this point, so it begins at silence; update() raises it to
    // effectiveVolume over fadeInMs.
    instance->variants[instance->current]->setVolume(0.0f);
  }
  if (owner->getGroup(group).paused) instance->setPaused(true);
  elapsed = 0;
  owner->addPlaying(instance);
  instance->drop();
  return instance;
}

CSoundCue* CSoundCue::clone(CSoundManager* newOwner) {
  auto* copy = new CSoundCue(name);
  copy->owner = newOwner;
  copy->group = group;
  copy->volume = volume;
  copy->loop = loop;
  copy->trackPlayStates = trackPlayStates;
  for (ISound* sound : variants) {
    IContentObject* content = sound->cloneContent();
    if (!content) continue;
    if (ISound* variant = dynamic_cast<ISound*>(content)) copy->variants.push_back(variant);
    else content->drop();
  }
  copy->updateVolume();
  return copy;
}

// A single variant loops inside the sound itself, so it never reaches the stopped state while
// looping. With several variants, looping is done in update(), which draws a new variant avoiding
// the one that just ended.
bool CSoundCue::chooseVariant(s32 avoid) {
  const u32 count = variants.size();
  if (count == 0) return false;
  u32 chosen = 0;
  if (count == 1) {
    variants[0]->setLooping(loop);
  } else {
    // Example: with count 4 and avoid 1, choices is 3 and the draw gives 0 to 2; a draw of 1
    // becomes 3, so 0, 2 and 3 are equally likely.
    const u32 choices = avoid >= 0 ? count - 1 : count;
    chosen = EngineServices::get()->getRandom()->nextUInt() % choices;
    // The avoided index is replaced by the last one, which the draw above never reaches.
    if (avoid >= 0 && chosen == static_cast<u32>(avoid)) chosen = count - 1;
  }
  // current stays unchanged when the variant refuses to play.
  if (!variants[chosen]->play()) return false;
  current = static_cast<s32>(chosen);
  return true;
}

void CSoundCue::update(u32 elapsedMs) {
  if (current < 0) return;
  elapsed += elapsedMs;
  ISound* sound = variants[current];
  switch (fadeState) {
    case ESFS_NONE:
      if (sound->getState() == ESS_STOPPED) {
        // An ended sound keeps its OpenAL source until stopped, and the instance may be held
        // long after (a sound node keeps its finished one): give the source back now.
        sound->stop();
        const s32 ended = current;
        current = -1;
        // Without loop, current stays -1 and getState() reports stopped, so the owner's update
        // pass removes this instance.
        if (loop) chooseVariant(ended);
      }
      break;
    case ESFS_FADING_IN:
      fadePosition += static_cast<s32>(elapsedMs);
      if (fadePosition < fadeDuration) {
        // Example: with effectiveVolume 0.8, fadeDuration 500 and fadePosition 125, the volume is
        // 0.8 * 125 / 500 = 0.2.
        sound->setVolume(effectiveVolume * static_cast<f32>(fadePosition) / static_cast<f32>(fadeDuration));
      } else {
        fadeState = ESFS_NONE;
        sound->setVolume(effectiveVolume);
      }
      break;
    case ESFS_FADING_OUT:
      // fadePosition counts down from fadeDuration, so the volume falls linearly to 0, and the
      // sound then stops.
      fadePosition -= static_cast<s32>(elapsedMs);
      if (fadePosition > 0) {
        sound->setVolume(effectiveVolume * static_cast<f32>(fadePosition) / static_cast<f32>(fadeDuration));
      } else {
        sound->stop();
        current = -1;
        fadeState = ESFS_NONE;
      }
      break;
    default:
      break;
  }
}

// Returns -1 when nothing is playing, otherwise 0. A fade is used only when fadeOutMs is positive,
// the instance has played at least kMinPlayedForFadeMs, and its sound is not paused; every other
// case stops at once. A stop asked during a fade-out keeps that fade as it is.
s32 CSoundCue::stop(s32 fadeOutMs) {
  if (current < 0) return -1;
  ISound* sound = variants[current];
  if (fadeOutMs > 0 && elapsed >= kMinPlayedForFadeMs && sound->getState() != ESS_PAUSED) {
    if (fadeState == ESFS_NONE) {
      fadeDuration = fadePosition = fadeOutMs;
    } else if (fadeState == ESFS_FADING_IN) {
      // The fade-out starts from the volume the fade-in has reached.
      const f64 fraction = fadeDuration < 1 ? 1.0 : static_cast<f64>(fadePosition) / fadeDuration;
      fadeDuration = fadeOutMs;
      // Example: fade-in of 400 at 100 gives a fraction of 0.25, and fadeOutMs 200 gives
      // fadePosition 50, so the volume goes on from a quarter.
      fadePosition = static_cast<s32>(std::floor(fadeOutMs * fraction + 0.5));
    }
    fadeState = ESFS_FADING_OUT;
    return 0;
  }
  fadeState = ESFS_NONE;
  sound->stop();
  current = -1;
  return 0;
}

void CSoundCue::setPaused(bool paused) {
  if (current >= 0) variants[current]->setPaused(paused);
}

void CSoundCue::setVolume(f32 value) {
  volume = value;
  updateVolume();
}

void CSoundCue::setGroup(s32 value) {
  group = value;
  updateVolume();
}

void CSoundCue::setLoop(bool value) {
  loop = value;
  if (variants.size() == 1) variants[0]->setLooping(value);
}

// Example: volume 0.5, master 0.8 and group 0.5 give 0.2. The master group is never applied twice,
// and with no owner the cue's own volume is used alone.
void CSoundCue::updateVolume() {
  f32 result = volume;
  if (owner) {
    result *= owner->getGroupVolume(CSoundManager::kMasterGroup);
    if (group != CSoundManager::kMasterGroup) result *= owner->getGroupVolume(group);
  }
  effectiveVolume = result;
  for (ISound* sound : variants) sound->setVolume(result);
}

namespace {

// One line naming the sound file and whether it is missing or not a sound.
void logMissingSound(CQuarlDeviceStub* device, IContentManager* contentManager, const stringw& file) {
  // The path the content manager looked for: the file beside the pack that names it.
  auto* manager = dynamic_cast<content::CContentManager*>(contentManager);
  // When the manager is no content::CContentManager, the file name is logged as given.
  const stringw path = manager ? manager->getAbsolutePath(file) : file;
  io::IFileSystem* files = device ? device->getFileSystem() : nullptr;
  const bool present = files && files->existFile(path, true);
  stringw text(u"Sound file ");
  text += path;
  // An existing file means the file is there but no loader accepted it.
  text += present ? u": not a readable sound" : u": missing";
  CLogger::getInstance()->log(text, ELL_WARNING);
}

}  // namespace

void CSoundCue::readFromXml(io::IXMLReader* reader, IContentManager* contentManager, array<stringw>* reported) {
  if (!reader) return;
  // Attributes that are missing fall back to group -1, volume 1 and no looping or tracking.
  group = reader->getAttributeValueAsInt(stringw(u"GroupID"), -1);
  volume = reader->getAttributeValueAsFloat(stringw(u"Vol"), 1.0f);
  effectiveVolume = volume;
  loop = reader->getAttributeValue(stringw(u"Loop")) == stringw(u"true");
  trackPlayStates = reader->getAttributeValue(stringw(u"TrackPlayStates")) == stringw(u"true");

  CQuarlDeviceStub* device = getDevice();
  IAudioDriver* driver = device ? device->getAudioDriver() : nullptr;
  u32 savedThreshold = 0;
  s32 streamingType = 0;
  if (driver) {
    savedThreshold = driver->getStreamingThreshold();
    streamingType = reader->getAttributeValueAsInt(stringw(u"StreamingType"), 0);
    if (streamingType == 1) driver->setStreamingThreshold(0);
    else if (streamingType == 2) driver->setStreamingThreshold(0xFFFFFFFFu);
  }

  const stringw soundElement(u"Sound");
  const stringw cueElement(u"SoundCue");
  const stringw fileAttribute(u"Filename");
  // Stops at this cue's own end element, so the pack's reader goes on after it. Without a content
  // manager the children are skipped but still read through.
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == cueElement) break;
    if (type != io::EXN_ELEMENT || reader->getNodeName() != soundElement || !contentManager) continue;
    const stringw file = reader->getAttributeValue(fileAttribute);
    IContentObject* content = contentManager->getContent(ContentTypes::Sound, file, true);
    if (!content) {
      // The null driver makes no sounds at all; any other driver refused this file.
      const bool refused = driver && typeid(*driver) != typeid(CNullAudioDriver);
      if (refused && (!reported || reported->linear_search(file) < 0)) {
        logMissingSound(device, contentManager, file);
        if (reported) reported->push_back(file);
      }
      continue;
    }
    if (ISound* sound = dynamic_cast<ISound*>(content)) variants.push_back(sound);
    else content->drop();
  }
  if (driver && streamingType != 0) driver->setStreamingThreshold(savedThreshold);
}

// --- sound pack ---

CSoundPack::CSoundPack(const ContentKey& key) : IContentObject(key, ContentFlags::Shared) {}

CSoundPack::~CSoundPack() {
  for (CSoundCue* cue : cues) cue->drop();
}

// complete is set only when the end of "SoundPack" is read; a reader that runs out first leaves it
// false.
void CSoundPack::readFromXml(io::IXMLReader* reader) {
  if (!reader) return;
  const stringw packElement(u"SoundPack");
  const stringw cueElement(u"SoundCue");
  const stringw nameAttribute(u"Name");
  // One warning for a broken file, however many cues name it.
  array<stringw> reported;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == packElement) {
      complete = true;
      break;
    }
    if (type != io::EXN_ELEMENT || reader->getNodeName() != cueElement) continue;
    auto* cue = new CSoundCue(NameId(stringc(reader->getAttributeValue(nameAttribute))));
    // The pack's content key owner serves as the content manager the sounds load from.
    cue->readFromXml(reader, getContentKey().getOwner(), &reported);
    cues.push_back(cue);
  }
}

void CSoundPack::registerCues(CSoundManager* manager) {
  if (!manager) return;
  // addCue refuses a name already registered, so a duplicate cue stays unregistered but is still
  // held by the pack.
  for (CSoundCue* cue : cues) manager->addCue(cue);
}

void CSoundPack::unregisterCues(CSoundManager* manager) {
  if (!manager) return;
  for (CSoundCue* cue : cues) manager->removeCue(cue);
}

}  // namespace quarl
