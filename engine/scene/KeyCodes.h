// The Windows virtual-key codes the controls compare key events with (the device layer maps
// its own keys onto them).
#pragma once

#include "engine/core/Types.h"

namespace quarl::scene {

constexpr u32 kKeyBackspace = 8;
constexpr u32 kKeyEnter = 13;
constexpr u32 kKeyEscape = 27;
constexpr u32 kKeyEnd = 35;
constexpr u32 kKeyHome = 36;
constexpr u32 kKeyLeft = 37;
constexpr u32 kKeyUp = 38;
constexpr u32 kKeyRight = 39;
constexpr u32 kKeyDown = 40;
constexpr u32 kKeyDelete = 46;

}  // namespace quarl::scene
