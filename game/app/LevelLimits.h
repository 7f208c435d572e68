// Bounds on what a level file may ask for, shared by the game, which cuts a value above them,
// and by the content tools, which refuse it. Header-only and free of the game's classes.
#pragma once

namespace game {

// The most weathers of one kind a level may hand out at its start: each is a live object on
// the field, so a file asking for thousands would stall the level's opening.
constexpr int kMaxStartWeathers = 20;

}  // namespace game
