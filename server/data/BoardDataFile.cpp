/*
 * Finds the board scene file and reads it whole into memory for parseBoardSceneData, which also
 * gets the path and reports through the same error text.
 */
#include "data/BoardDataFile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tw {

std::string boardAssetDir() {
    const char* env = std::getenv("TWINLINE_ASSET_DIR");
    // An empty variable counts as unset.
    if (env && *env) return env;
    return TWINLINE_ASSET_DIR;
}

std::string boardSceneDataPath() { return boardAssetDir() + "/scenes/board.json"; }

std::optional<BoardSceneData> loadBoardSceneData(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the board data file";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parseBoardSceneData(text.str(), path, error);
}

}  // namespace tw
