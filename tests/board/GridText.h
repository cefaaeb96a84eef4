#pragma once
// Rows written as the kinds of the inner columns, "_" for an empty cell, a letter for a tile
// that has just been removed (empty, its column reported back).
#include <map>
#include <sstream>
#include <string>

#include "board/rules/BoardGrid.h"

namespace tw::test {

inline std::map<char, int> setRowText(BoardGrid& g, int row, const std::string& text) {
    std::map<char, int> marks;
    std::istringstream in(text);
    std::string tok;
    int y = 1;
    while (in >> tok) {
        if (tok == "_") {
            g(row, y) = 0;
        } else if (std::isalpha(static_cast<unsigned char>(tok[0]))) {
            g(row, y) = 0;
            marks[tok[0]] = y;
        } else {
            g(row, y) = std::stoi(tok);
        }
        ++y;
    }
    return marks;
}

inline std::string rowText(const BoardGrid& g, int row) {
    std::string s;
    for (int y = 1; y <= g.cols() - 2; ++y) {
        if (!s.empty()) s += ' ';
        s += g(row, y) == 0 ? "_" : std::to_string(g(row, y));
    }
    return s;
}

inline std::string colText(const BoardGrid& g, int col, int fromRow, int toRow) {
    std::string s;
    for (int x = fromRow; x <= toRow; ++x) {
        if (!s.empty()) s += ' ';
        s += g(x, col) == 0 ? "_" : std::to_string(g(x, col));
    }
    return s;
}

}  // namespace tw::test
