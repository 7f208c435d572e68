/*
 * Stores one installed locator function and calls it anew on every lookup.
 */
#include "engine/core/SoundCuePlayer.h"

namespace quarl {

namespace {
SoundCuePlayerLocator currentLocator = nullptr;
}

void installSoundCuePlayerLocator(SoundCuePlayerLocator locator) { currentLocator = locator; }

// A locator that returns null passes that null straight through to the caller.
ISoundCuePlayer* getSoundCuePlayer() { return currentLocator ? currentLocator() : nullptr; }

}  // namespace quarl
