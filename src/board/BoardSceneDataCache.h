#pragma once
#include <optional>

#include "board/rules/BoardSceneData.h"

namespace tw {

// "scenes/board.json" from the wired asset source, read now; failures also go to the log.
std::optional<BoardSceneData> loadBoardSceneData();

// The same, parsed once per asset source and kept: every level of a run reads the same file.
// Null when the file is missing or bad (logged once).
const BoardSceneData* sharedBoardSceneData();

}  // namespace tw
