/*
 * Plays a battle's uploaded moves again on the board dealt from its seed, and answers the first
 * disagreement as text, or an empty string when there is none. The moves are held against the
 * replay's samples for count and time, and against the board for tiles and joins.
 */
#include "service/MoveReplay.h"

#include <fmt/format.h>

#include "account/wire/ReplayMoves.h"
#include "account/wire/ReplayString.h"
#include "board/rules/BoardDeal.h"
#include "board/rules/MatchStep.h"
#include "board/rules/Pcg32.h"

namespace tw::server {

std::string moveMismatch(const BattleDealSpec& deal, uint64_t seed, std::string_view replay,
                         std::string_view moves) {
    auto list = wire::parseReplayMoves(moves);
    if (!list) return "moves malformed";
    const std::vector<wire::ReplaySample> samples = wire::readReplaySamples(replay);
    if (samples.empty() || !samples.back().end) return "record malformed";
    // The first sample is the start, the last the end mark: one sample per pair between them.
    const std::size_t pairs = samples.size() - 2;
    if (list->size() != pairs) return fmt::format("{} pairs in the samples, {} moves", pairs, list->size());

    // One generator serves the deal and then each step, so its draws depend on the order of the
    // calls.
    Pcg32 random(seed);
    BoardGrid grid;
    dealUntilMove(grid, deal.rows, deal.cols, deal.kinds, &deal.shape, random);
    MatchResult step;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const wire::ReplayMove& m = (*list)[i];
        // Sample 0 is the start, so 3 moves go with samples 1 to 3 of 5.
        if (samples[i + 1].tenths != m.tenths) {
            return fmt::format("pair {} at {} s, its sample at {} s", i + 1, wire::formatTenths(m.tenths),
                               wire::formatTenths(samples[i + 1].tenths));
        }
        // The bounds tests come first because they guard the grid reads; 0 is no tile.
        if (!grid.inside(m.x1, m.y1) || !grid.inside(m.x2, m.y2) || grid(m.x1, m.y1) == 0 ||
            grid(m.x1, m.y1) != grid(m.x2, m.y2)) {
            return fmt::format("pair {} ({},{})-({},{}) is not a pair of equal tiles", i + 1, m.x1, m.y1, m.x2,
                               m.y2);
        }
        if (!matchStep(grid, GameMode::battle, deal.shiftRule, m.x1, m.y1, m.x2, m.y2, random, step)) {
            return fmt::format("pair {} ({},{})-({},{}) cannot be joined", i + 1, m.x1, m.y1, m.x2, m.y2);
        }
    }
    // An end mark in the same tenth as the last pair passes.
    if (samples.back().tenths < (list->empty() ? 0 : list->back().tenths)) return "end mark before the last pair";
    return {};
}

}  // namespace tw::server
