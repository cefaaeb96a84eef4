// The driver's view of the play scene: "board" and "level" in the state answer, the
// "setBoard" fixture command and the tile locator of "tapCell".
#include "play/DriverGame.h"

#include <nlohmann/json.hpp>

#include "board/BoardObject.h"
#include "board/PicBoard.h"
#include "engine/Driver.h"
#include "play/GameManager.h"

namespace tw {

namespace {

using nlohmann::json;

// Each point becomes a pair, so (1, 2) and (3, 4) give [[1,2],[3,4]].
json pointsJson(const std::vector<GridPoint>& pts) {
    json a = json::array();
    for (const GridPoint& p : pts) a.push_back({static_cast<int>(p.x), static_cast<int>(p.y)});
    return a;
}

// Answers JSON null when there is no board. Here x counts rows and y columns, so picInfos[2][5] is
// the kind at row 2, column 5.
json boardState() {
    PicBoard* b = BoardObject::instance ? BoardObject::instance->board() : nullptr;
    if (!b) return nullptr;
    json rows = json::array();
    for (int x = 0; x < b->_rows; ++x) {
        json row = json::array();
        for (int y = 0; y < b->_cols; ++y) row.push_back(b->_picInfos(x, y));
        rows.push_back(std::move(row));
    }
    return {{"rows", b->_rows},
            {"cols", b->_cols},
            {"picInfos", std::move(rows)},
            {"maps", pointsJson(b->_maps)},
            {"availableMatch", pointsJson(b->_availableMatch)},
            {"levelIndex", b->levelIndex}};
}

json levelState() {
    GameManager* g = GameManager::instance;
    if (!g) return nullptr;
    return {{"timeLineCurrent", g->timeLineCurrent},
            {"timeLineMax", g->timeLineMax},
            {"maxPic", g->_maxPic},
            {"scoreCount", g->_scoreCount},
            {"isPausingGame", g->isPausingGame}};
}

// Fills a separate grid from the request, checking cell by cell, and loads it only at the end. An
// error at any cell therefore leaves the board as it was.
json setBoard(const json& req) {
    PicBoard* b = BoardObject::instance ? BoardObject::instance->board() : nullptr;
    if (!b) return Driver::error("no board in this scene");
    auto it = req.find("picInfos");
    if (it == req.end() || !it->is_array()) return Driver::error("picInfos must be a list of rows");
    const json& rows = *it;
    if (static_cast<int>(rows.size()) > b->_rows)
        return Driver::error("picInfos has " + std::to_string(rows.size()) + " rows, the board " +
                             std::to_string(b->_rows));
    // Smaller requests are allowed: two rows on a board of eight fill rows 0 and 1, and the other
    // cells keep the new grid's initial values.
    BoardGrid grid(b->_rows, b->_cols);
    for (size_t x = 0; x < rows.size(); ++x) {
        if (!rows[x].is_array() || static_cast<int>(rows[x].size()) > b->_cols)
            return Driver::error("row " + std::to_string(x) + " must be a list of at most " +
                                 std::to_string(b->_cols) + " kinds");
        for (size_t y = 0; y < rows[x].size(); ++y) {
            const json& v = rows[x][y];
            // The type test comes first, since get would throw on a string. 1000 passes; -1, 1001
            // and 2.0 are refused.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000)
                return Driver::error("cell (" + std::to_string(x) + ", " + std::to_string(y) +
                                     ") must be a kind from 0 to 1000");
            grid(static_cast<int>(x), static_cast<int>(y)) = v.get<int>();
        }
    }
    b->loadPicInfos(grid);
    // Read back after the load, so the answer shows the board as it now stands.
    return {{"board", boardState()}};
}

}  // namespace

// Later calls return at once, so both the initializer below and usePlayCellLocator may call it.
void registerPlayDriverHooks() {
    static bool done = false;
    if (done) return;
    done = true;
    Driver::addStateProvider("board", boardState);
    Driver::addStateProvider("level", levelState);
    Driver::addCommand("setBoard", setBoard);
}

void usePlayCellLocator() {
    registerPlayDriverHooks();
    // The instance is looked up at each call, so the locator itself holds no pointer to a board.
    Driver::setCellLocator([](int row, int col) -> std::optional<Vec2> {
        if (!BoardObject::instance) return std::nullopt;
        return BoardObject::instance->tilePosition(row, col);
    });
}

namespace {
// Registers the hooks during static initialization; the comma expression only gives the constant a
// value.
const bool kRegistered = (registerPlayDriverHooks(), true);
}

}  // namespace tw
