#pragma once
#include <cstdint>

namespace tw {

namespace game_mode {
// The stored values are these ints ("game_mode"), so they never change. Unscoped inside its own
// namespace: it compares with the stored ints, and its names stay out of tw.
enum GameMode : int32_t { classic = 0, comfortable = 1, challenge = 2, battle = 3 };
}  // namespace game_mode
using game_mode::GameMode;

// A stored or wired value as it is; an unknown value matches no mode and stays what it was.
constexpr GameMode gameModeFromInt(int32_t v) { return static_cast<GameMode>(v); }
constexpr int32_t toInt(GameMode m) { return static_cast<int32_t>(m); }
// Challenge and battle play deal on a shape.
constexpr bool playsShapes(GameMode m) { return m == GameMode::challenge || m == GameMode::battle; }

}  // namespace tw
