/*
 * Plays one battle board as a bot and records it as a replay string and a move string. The board
 * is dealt first; then each turn finds a joinable pair, draws a thinking time and removes the pair
 * if time allows. One generator, seeded by dealSeed, serves the deal and the match steps, while
 * the caller's rng sets the pace, so the same deal can be played at different speeds.
 */
#include "seed/BotPlayer.h"

#include <algorithm>
#include <cmath>

#include "account/wire/ReplayMoves.h"
#include "account/wire/ReplayString.h"
#include "board/rules/BattleDeal.h"
#include "board/rules/BoardDeal.h"
#include "board/rules/MatchStep.h"
#include "board/rules/PicBoardChallenge.h"

namespace tw::server {

BotRecord playChallengeBoard(const BoardSceneData& scene, int board, const BotStyle& style,
                             std::mt19937_64& rng, uint64_t dealSeed, int endTenths) {
    const BoardTemplate& layout = scene.layouts[0];
    const BattleDealSpec deal = battleDealSpec(scene.challenge, board, layout._rows, layout._cols);
    Pcg32 random(dealSeed);
    BoardGrid grid;
    dealUntilMove(grid, deal.rows, deal.cols, deal.kinds, &deal.shape, random);
    const int shiftRule = deal.shiftRule;

    // The recorder's clock counts tenths of a second.
    int limit = deal.seconds * 10;
    // endTenths can only shorten the board's time: with 120 seconds, 900 gives 900 tenths and 2000
    // stays at 1200.
    if (endTenths > 0) limit = std::min(limit, endTenths);
    // The log makes secondsPerPair the median of the draw, not its mean.
    std::lognormal_distribution<double> think(std::log(style.secondsPerPair), style.spread);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    BotRecord out;
    out.replay = wire::replaySample(0, 0, style.rubies);
    int time = 0;
    bool timedOut = false;
    while (hasInnerTiles(grid)) {
        auto pair = findJoinablePair(grid);
        if (!pair) break;
        double seconds = std::clamp(think(rng), 0.6, 12.0);
        if (unit(rng) < style.stallChance) seconds += 4.0 + 8.0 * unit(rng);  // searching the board
        time += std::max(1, static_cast<int>(std::lround(seconds * 10)));
        // A pair at exactly the limit still counts; a later one is dropped.
        if (time > limit) {
            timedOut = true;
            break;
        }
        const MatchResult step = matchStep(grid, GameMode::battle, shiftRule, static_cast<int>(pair->first.x),
                                           static_cast<int>(pair->first.y), static_cast<int>(pair->second.x),
                                           static_cast<int>(pair->second.y), random);
        if (!step.matched) break;
        ++out.score;
        out.replay += '|' + wire::replaySample(time, out.score, style.rubies);
        if (!out.moves.empty()) out.moves += '|';
        out.moves += wire::replayMove({time, static_cast<int>(pair->first.x), static_cast<int>(pair->first.y),
                                       static_cast<int>(pair->second.x), static_cast<int>(pair->second.y)});
    }
    // Out of time, the play ends at the limit, not at the later time the dropped pair would have
    // had.
    const int end = timedOut ? limit : time;
    out.replay += '|' + wire::replayEndMark(end);
    return out;
}

}  // namespace tw::server
