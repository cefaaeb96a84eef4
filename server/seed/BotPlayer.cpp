#include "seed/BotPlayer.h"


#include <algorithm>
#include <cmath>

#include "board/BoardSolver.h"
#include "board/NullBoardHost.h"
#include "board/PicBoard.h"
#include "board/PicBoardChallenge.h"
#include "account/wire/ReplayString.h"
#include "engine/Random.h"

namespace tw::server {

namespace {

constexpr int kBattleMode = 3;

}  // namespace

BotRecord playChallengeBoard(const BoardSceneData& scene, int board, const BotStyle& style,
                             std::mt19937_64& rng) {
    NullBoardHost host;
    host.gameMode = kBattleMode;
    host.currentLevel = board;
    PicBoardChallenge challenge(scene.challenge, host);
    host.challenge = &challenge;
    host.maxPic = challenge.getMaxPic();
    Random random(rng());
    PicBoard picBoard(scene.layouts[0], host, random);
    picBoard.start();

    // The recorder's clock counts tenths of a second.
    const int limit = challenge.getNumberOfSeconds() * 10;
    std::lognormal_distribution<double> think(std::log(style.secondsPerPair), style.spread);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    BotRecord out;
    out.replay = wire::replaySample(0, 0, style.rubies);
    int time = 0;
    bool timedOut = false;
    while (picBoard._isRemainPics()) {
        auto pair = findJoinablePair(picBoard._picInfos);
        if (!pair) break;
        double seconds = std::clamp(think(rng), 0.6, 12.0);
        if (unit(rng) < style.stallChance) seconds += 4.0 + 8.0 * unit(rng);  // searching the board
        time += std::max(1, static_cast<int>(std::lround(seconds * 10)));
        if (time > limit) {
            timedOut = true;
            break;
        }
        if (!picBoard.tryMatch(static_cast<int>(pair->first.x), static_cast<int>(pair->first.y),
                               static_cast<int>(pair->second.x), static_cast<int>(pair->second.y))) {
            break;
        }
        ++out.score;
        out.replay += '|' + wire::replaySample(time, out.score, style.rubies);
    }
    const int end = timedOut ? limit : time;
    out.replay += '|' + wire::replayEndMark(end);
    return out;
}

}  // namespace tw::server
