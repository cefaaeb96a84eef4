#pragma once
#include <optional>
#include <string>

#include "board/rules/BoardSceneData.h"

// The board data file as the server reads it from disk (the game reads it through its asset
// source). The rules library itself never touches files or the environment.
namespace tw {

// The asset directory: $TWINLINE_ASSET_DIR when set, otherwise the build's asset directory.
std::string boardAssetDir();
// <asset dir>/scenes/board.json
std::string boardSceneDataPath();
// Reads and checks the file. On failure returns nullopt and sets error to a message that
// names the file and what is wrong with it.
std::optional<BoardSceneData> loadBoardSceneData(const std::string& path, std::string& error);

}  // namespace tw
