#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace tw {

// Rectangular, row-major array of 32-bit kinds: cell (x, y) is row x, column y.
// 0 is an empty cell, any other value a picture kind.
class BoardGrid {
public:
    BoardGrid() = default;
    BoardGrid(int rows, int cols, int32_t fill = 0)
        : _rows(rows > 0 ? rows : 0),
          _cols(cols > 0 ? cols : 0),
          _cells(static_cast<std::size_t>(_rows) * static_cast<std::size_t>(_cols), fill) {}

    // Fixture helper: one initializer list per row; short rows are padded with 0.
    static BoardGrid fromRows(std::initializer_list<std::initializer_list<int32_t>> rows);

    int rows() const { return _rows; }
    int cols() const { return _cols; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < _rows && y < _cols; }

    int32_t& operator()(int x, int y) { return _cells[static_cast<std::size_t>(x * _cols + y)]; }
    int32_t operator()(int x, int y) const { return _cells[static_cast<std::size_t>(x * _cols + y)]; }

    // Row-major access: index = x * cols() + y.
    int32_t& cell(int index) { return _cells[static_cast<std::size_t>(index)]; }
    int32_t cell(int index) const { return _cells[static_cast<std::size_t>(index)]; }
    const std::vector<int32_t>& cells() const { return _cells; }
    friend bool operator==(const BoardGrid&, const BoardGrid&) = default;

private:
    int _rows = 0;
    int _cols = 0;
    std::vector<int32_t> _cells;
};

}  // namespace tw
