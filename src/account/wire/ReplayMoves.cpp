/*
 * Writes one move as text and reads a whole list of moves back strictly. parseReplayMoves cuts the
 * list at '|' and each move at ',', then leaves the numbers to readTime and readCell; a single bad
 * field refuses the whole list. Each value has one accepted spelling, the one replayMove writes.
 */
#include "account/wire/ReplayMoves.h"

#include "account/wire/ReplayString.h"

namespace tw::wire {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<int> readCell(std::string_view s) {
    // Two digits at most keep the value within 0 to 99; "07" is refused so that 7 is written one
    // way only.
    if (s.empty() || s.size() > 2 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

std::optional<int32_t> readTime(std::string_view s) {
    auto dot = s.find('.');
    // One to seven digits before the point and exactly one after it. The largest time,
    // "9999999.9", becomes 99999999 tenths, which fits an int32_t.
    if (dot == std::string_view::npos || dot == 0 || dot > 7 || dot + 2 != s.size()) return std::nullopt;
    if (dot > 1 && s[0] == '0') return std::nullopt;
    int32_t v = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i == dot) continue;
        if (!isDigit(s[i])) return std::nullopt;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

}  // namespace

std::string replayMove(const ReplayMove& m) {
    std::string out = formatTenths(m.tenths);
    for (int v : {m.x1, m.y1, m.x2, m.y2}) {
        out += ',';
        out += std::to_string(v);
    }
    return out;
}

std::optional<std::vector<ReplayMove>> parseReplayMoves(std::string_view moves, std::size_t maxMoves) {
    std::vector<ReplayMove> out;
    if (moves.empty()) return out;
    // The longest valid move, "9999999.9,99,99,99,99", takes 21 characters and its bar one more,
    // so 24 per move refuses no valid list and bounds the work early.
    if (moves.size() > maxMoves * 24) return std::nullopt;
    int32_t last = 0;
    std::size_t start = 0;
    for (;;) {
        const auto bar = moves.find('|', start);
        std::string_view piece = moves.substr(start, bar == std::string_view::npos ? bar : bar - start);
        std::string_view fields[5];
        std::size_t n = 0, from = 0;
        for (;;) {
            const auto comma = piece.find(',', from);
            // Tested before the store, so a sixth field is refused instead of being written past
            // the array.
            if (n == 5) return std::nullopt;
            fields[n++] = piece.substr(from, comma == std::string_view::npos ? comma : comma - from);
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        if (n != 5) return std::nullopt;
        ReplayMove m;
        auto t = readTime(fields[0]);
        auto x1 = readCell(fields[1]), y1 = readCell(fields[2]), x2 = readCell(fields[3]),
             y2 = readCell(fields[4]);
        // Equal times are accepted, as only a falling time breaks the order. The time is compared
        // last, once t is known to hold a value.
        if (!t || !x1 || !y1 || !x2 || !y2 || *t < last) return std::nullopt;
        m = {*t, *x1, *y1, *x2, *y2};
        last = *t;
        if (out.size() >= maxMoves) return std::nullopt;
        out.push_back(m);
        // A bar at the very end leads to one more, empty piece, which has a single field and is
        // refused.
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

}  // namespace tw::wire
