/*
 * Reads and parses the board layouts through the wired asset source. Both loaders share one
 * reader, which turns a missing source, an unreadable file or a failed parse into an empty
 * optional and one log line; the shared loader keeps that result in a static map.
 */
#include "board/BoardSceneDataCache.h"

#include <spdlog/spdlog.h>

#include <map>
#include <string>
#include <utility>

#include "engine/AssetSource.h"
#include "engine/Services.h"

namespace tw {

namespace {

constexpr const char* kBoardDataAsset = "scenes/board.json";

std::optional<BoardSceneData> readBoardSceneData() {
    std::string error;
    std::optional<BoardSceneData> data;
    if (!Services::assets) {
        error = "board: no asset source is wired; no board data";
    } else {
        const std::string where = Services::assets->describe(kBoardDataAsset);
        if (auto text = Services::assets->readText(kBoardDataAsset))
            data = parseBoardSceneData(*text, where, error);
        else
            error = where + ": cannot open the board data file";
    }
    if (!data) spdlog::error("{}", error);
    return data;
}

}  // namespace

std::optional<BoardSceneData> loadBoardSceneData() { return readBoardSceneData(); }

const BoardSceneData* sharedBoardSceneData() {
    // Keyed by source and place: tests and tools may wire other assets at run time.
    static std::map<std::pair<const AssetSource*, std::string>, std::optional<BoardSceneData>> cache;
    const AssetSource* source = Services::assets;
    const auto key = std::make_pair(source, source ? source->describe(kBoardDataAsset) : std::string());
    auto it = cache.find(key);
    // A failed read is stored too, as an empty optional, so later calls with the same key get null
    // without another read.
    if (it == cache.end()) it = cache.emplace(key, readBoardSceneData()).first;
    // Map nodes stay put on insertion, so this pointer survives new keys.
    return it->second ? &*it->second : nullptr;
}

}  // namespace tw
