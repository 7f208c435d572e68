// The ranges in which the game takes the numbers of its configuration files. Header-only and
// free of the game's classes, so that the content tools refuse exactly what the game cuts or
// passes over.
#pragma once

#include "engine/core/Types.h"

namespace game {

// A level starts with at most this many weather objects of each kind; a larger start count is
// cut to it (each one is a node of the level, and a huge count never finishes the build).
constexpr quarl::s32 kMaxStartWeatherCount = 20;

// Each of a building row's money price, energy price and income is an amount from 0 to this:
// far above any balance of the game, and within the range of every integer type the game
// turns these amounts into.
constexpr quarl::f32 kMaxBuildingRowValue = 100000000.0f;

// False for NaN too.
constexpr bool isBuildingRowValue(quarl::f32 value) { return value >= 0.0f && value <= kMaxBuildingRowValue; }

}  // namespace game
