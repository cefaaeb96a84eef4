#pragma once
#include <array>
#include <optional>
#include <string>

#include "board/rules/PicBoardChallenge.h"

namespace tw {

// One board template: grid size (ring included) and placement in world units.
struct BoardTemplate {
    int _rows = 10;
    int _cols = 16;
    float boardLeft = 0;           // x of the centre of cell (1, 1)
    float boardTop = 0;            // y of the centre of cell (1, 1)
    float boardItemDistanceX = 1;  // column pitch; positive: columns run to the right
    float boardItemDistanceY = 1;  // row pitch; positive: rows run downward
    float tileScale = 1;           // drawn tile size as a fraction of the cell pitch
    float lineWidth = 1;           // connection line width
};

// Picture kinds and time limit of one difficulty in classic and comfortable play.
struct DifficultySettingData {
    int maxPic = 20;
    int numberOfSeconds = 300;
};

// assets/scenes/board.json: the three board layouts, the five difficulty settings and the
// challenge tables.
struct BoardSceneData {
    std::array<BoardTemplate, 3> layouts;               // layouts 1, 2, 3 at index 0, 1, 2
    std::array<DifficultySettingData, 5> difficulties;  // by difficulty 0 ... 4
    ChallengeTables challenge;

    // The template for a screen aspect (width / height), see selectBoardLayout.
    const BoardTemplate& layoutForAspect(float aspect) const;
};

// Layout number for a screen aspect: 1 when >= 1.7, 2 when >= 1.5, otherwise 3.
int selectBoardLayout(float aspect);

// Checks the text of a board data file; path only names it in the message.
std::optional<BoardSceneData> parseBoardSceneData(const std::string& text, const std::string& path,
                                                  std::string& error);
}  // namespace tw
