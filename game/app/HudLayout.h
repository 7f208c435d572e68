// Where the level's interface stands on the 1366 x 768 design canvas, for the code that points
// at it, flies to it or keeps weather off it. data/make_level_content.py reads these numbers
// from this file when it lays the interface out, so the two cannot drift apart.
#pragma once

namespace game::hud {

// The canvas's central 1024 units, which every fit of the window shows: whatever the player
// reads or presses lies between them.
inline constexpr float kSafeLeft = 171.0f;
inline constexpr float kSafeRight = 1195.0f;

// The top bar ends here and the bottom board starts there; weather keeps between the two.
inline constexpr float kTopBarBottom = 100.0f;
inline constexpr float kFieldBottom = 659.0f;

// Weather draws at this depth and above: one being applied sits on it, drifting ones stand
// higher. Whatever of the interface lies over the field while the level runs (the tutor's box,
// the basket) stands below it, so it never hides a weather the player is to take.
inline constexpr float kWeatherDepthFloor = 90.0f;

// The weather shop's buttons, one step apart from the first; the level places the ones it sells.
inline constexpr float kShopFirstButtonX = 205.0f;
inline constexpr float kShopButtonStep = 75.0f;

// The hammer that breaks weather apart, on the top bar left of the menu and help buttons.
inline constexpr float kBreakerX = 572.0f;

// The counters the harvests fly to: the money text and the energy text.
inline constexpr float kMoneyTargetX = 1024.0f;
inline constexpr float kMoneyTargetY = 10.0f;
inline constexpr float kEnergyTargetX = 1136.0f;
inline constexpr float kEnergyTargetY = 10.0f;

}  // namespace game::hud
