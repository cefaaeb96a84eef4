#include "board/BoardSceneDataCache.h"

#include <spdlog/spdlog.h>

#include <map>
#include <string>

namespace tw {

namespace {

// The one place game code reads board.json from disk.
std::optional<BoardSceneData> readBoardSceneData(const std::string& path) {
    std::string error;
    auto data = loadBoardSceneData(path, error);
    if (!data) spdlog::error("{}", error);
    return data;
}

}  // namespace

std::optional<BoardSceneData> loadBoardSceneData() { return readBoardSceneData(boardSceneDataPath()); }

const BoardSceneData* sharedBoardSceneData() {
    // Keyed by path: tests and tools may move the asset directory at run time.
    static std::map<std::string, std::optional<BoardSceneData>> cache;
    const std::string path = boardSceneDataPath();
    auto it = cache.find(path);
    if (it == cache.end()) it = cache.emplace(path, readBoardSceneData(path)).first;
    return it->second ? &*it->second : nullptr;
}

}  // namespace tw
