/*
 * Plays eight scripted levels and then a stuck board, folding what happens into two hashes. A
 * single seeded generator feeds everything, so one draw more or less, or a changed order of calls,
 * alters all that follows. Each level builds a shape if it needs one, deals a grid with a move,
 * and then plays the move that each match step hands back until the board is empty or no move is
 * left.
 */
#include "DeterminismScenario.h"

#include "board/rules/BoardDeal.h"
#include "board/rules/MatchStep.h"
#include "board/rules/PicBoardChallenge.h"
#include "board/rules/StateHash.h"

namespace tw::test {

namespace {

// The scenario sets mode and level; difficulty stays 1 throughout.
struct FixedLevel : LevelInfo {
    GameMode mode = GameMode::challenge;
    int difficulty = 1, level = 1;
    GameMode getGameMode() const override { return mode; }
    int getGameDifficulty() const override { return difficulty; }
    int getCurrentLevel() const override { return level; }
};

struct Level {
    GameMode mode;
    int level;  // the shift rule and, with a shape, the shape follow from it
    // 0 for shaped levels, which take the value from challenge.getMaxPic() instead.
    int maxPic;
    bool shaped;
};

ChallengeTables fixedTables() {
    ChallengeTables t;
    for (int s = 1; s <= PicBoardChallenge::kShapeCount; ++s) {
        // Shapes count from 1, so slot 0 keeps its default. Shape 1 gets 205 seconds and 11 pics,
        // shape 7 gets 235 and 10.
        t.levelNumberOfSeconds[static_cast<size_t>(s)] = 200 + 5 * s;
        t.levelMaxPics[static_cast<size_t>(s)] = 10 + s % 7;
    }
    return t;
}

}  // namespace

ScenarioOutcome playScriptedLevels() {
    constexpr int kRows = 10, kCols = 16;
    Pcg32 random(20261224u);
    StateHash finals, steps;
    ScenarioOutcome out;

    // The generator's raw and reduced outputs first: any drift shows here before the boards.
    for (int i = 0; i < 16; ++i) steps.add(static_cast<uint64_t>(random.next()));
    // The casts here and above fix the width that is hashed, whatever integer type the generator
    // returns.
    for (int bound : {1, 2, 3, 7, 140, 1000003}) steps.add(static_cast<int32_t>(random.range(0, bound)));

    const ChallengeTables tables = fixedTables();
    const Level levels[] = {
        {GameMode::classic, 13, 20, false},     {GameMode::classic, 6, 25, false},
        {GameMode::comfortable, 16, 30, false}, {GameMode::classic, 9, 35, false},
        {GameMode::challenge, 14, 0, true},     {GameMode::battle, 5, 0, true},
        {GameMode::battle, 22, 0, true},        {GameMode::classic, 12, 4, false},
    };
    for (const Level& l : levels) {
        BoardGrid grid;
        BoardGrid shape;
        int maxPic = l.maxPic;
        if (l.shaped) {
            FixedLevel info;
            info.mode = l.mode;
            info.level = l.level;
            PicBoardChallenge challenge(tables, info);
            shape = challenge.generatePicInfos(kRows, kCols);
            maxPic = challenge.getMaxPic();
            steps.add(shape);
        }
        auto move = dealUntilMove(grid, kRows, kCols, maxPic, l.shaped ? &shape : nullptr, random);
        steps.add(grid);
        const int rule = shiftRuleForLevel(l.level);
        // Even a full 10 x 16 grid holds only 80 pairs, so 200 is never reached while each match
        // removes two tiles; it bounds a run that stops shrinking.
        for (int n = 0; move && n < 200; ++n) {
            const MatchResult r = matchStep(grid, l.mode, rule, static_cast<int>(move->first.x),
                                            static_cast<int>(move->first.y), static_cast<int>(move->second.x),
                                            static_cast<int>(move->second.y), random);
            steps.add(r);
            ++out.steps;
            out.reshuffles += r.reshuffled;
            out.mixes += r.mixed;
            out.emptied += r.boardEmpty;
            out.slides += static_cast<int>(r.slides.size());
            if (!r.matched || r.boardEmpty) break;
            move = r.move;
        }
        finals.add(grid);
    }

    // A board with tiles but no move: the reshuffle must find the same one everywhere.
    BoardGrid stuck(kRows, kCols);
    int kind = 1;
    for (int bx : {1, 4, 7})
        for (int by : {1, 4, 7, 10, 13}) {
            // Fifteen 2 x 2 blocks with equal kinds on the diagonals, the first being "1 2 / 2 1",
            // kinds 1 to 30 in all. The empty row or column between blocks does not help, as
            // joining a diagonal takes three corners.
            stuck(bx, by) = stuck(bx + 1, by + 1) = kind;
            stuck(bx, by + 1) = stuck(bx + 1, by) = kind + 1;
            kind += 2;
        }
    // The pair is hashed only if one was found, the grid in either case.
    if (auto pair = reshuffleUntilMove(stuck, random)) steps.add(pair->first).add(pair->second);
    finals.add(stuck);

    out.finalHash = finals.value();
    out.stepsHash = steps.value();
    return out;
}

}  // namespace tw::test
