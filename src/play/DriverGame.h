#pragma once

namespace tw {

// Adds "board", "level" and "setBoard" to the automation driver (once; also done at start-up).
void registerPlayDriverHooks();
// Makes "tapCell" find the running board's tiles; the board object calls it when it wakes.
void usePlayCellLocator();

}  // namespace tw
