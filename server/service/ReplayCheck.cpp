/*
 * Judges a record by its samples alone: it parses first, then holds the pair count, the end time
 * and the pace of the pairs against the board's limits and the header's constants, and the first
 * limit broken gives the reason. The same samples also tell what score a record showed at a given
 * tenth.
 */
#include "service/ReplayCheck.h"

#include <fmt/format.h>

#include "protocol/Wire.h"

namespace tw::server {

std::string implausibility(const BoardLimit& board, std::string_view replay) {
    auto summary = parseReplay(replay);
    if (!summary) return "malformed";
    const int pairs = summary->score;
    if (pairs > board.maxPairs) return fmt::format("{} pairs on a board of {}", pairs, board.maxPairs);
    // A time line of 120 s gives 120 * 10 + 200 = 1400 tenths; a record ending exactly there still
    // passes.
    const int32_t limit = board.timeLineSeconds * 10 + kExtraTenths;
    if (summary->endTenths > limit) {
        return fmt::format("ends at {} s, after the time line of {} s", summary->endTenths / 10,
                           board.timeLineSeconds);
    }
    int32_t previous = 0;
    int32_t lastPair = 0;
    for (const ReplaySample& s : readReplaySamples(replay)) {
        if (s.end) break;
        if (s.rubies > kMaxReplayRubies) return fmt::format("{} rubies", s.rubies);
        // Samples before the first pair leave `previous` at 0, so that pair's gap is measured from
        // the start.
        if (s.score == 0) continue;
        if (s.tenths - previous < kMinPairGapTenths) {
            return fmt::format("pair {} only {} s after the one before", s.score,
                               formatTenths(s.tenths - previous));
        }
        previous = lastPair = s.tenths;
    }
    // The gaps alone would let 10 pairs end at tenth 20; the mean asks for tenth 40 or later.
    if (pairs > 0 && lastPair < pairs * kMinMeanPairTenths) {
        return fmt::format("{} pairs in {} s", pairs, formatTenths(lastPair));
    }
    return {};
}

int scoreAt(std::string_view replay, int32_t tenths) {
    int score = 0;
    for (const ReplaySample& s : readReplaySamples(replay)) {
        if (s.end || s.tenths > tenths) break;
        score = s.score;
    }
    return score;
}

int opponentScoreAtEnd(std::string_view opponentReplay, int32_t endTenths) {
    // Times are whole tenths, so one less leaves out the samples at `endTenths` itself.
    return scoreAt(opponentReplay, endTenths - 1);
}

}  // namespace tw::server
