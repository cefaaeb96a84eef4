#pragma once
#include <cstdint>
#include <optional>

namespace tw {

// What battle code (the recorder, the battle display) sees of a level: a controller provides
// it in awake() and the level controller tells every provider there is; a scene without one
// simply has nobody listening. Each call does nothing unless overridden.
class LevelObserver {
public:
    virtual ~LevelObserver() = default;
    // Recorder: a new record; one sample (score, rubies); the end of the recorded play.
    virtual void startRecord(int cIndex) { (void)cIndex; }
    virtual void addVal(int coinNum, int rubyNum) { (void)coinNum, (void)rubyNum; }
    virtual void endRecord() {}
    // Recorder: the cells of the pair just removed (the one chosen first first), told before its
    // sample.
    virtual void addMove(int x1, int y1, int x2, int y2) { (void)x1, (void)y1, (void)x2, (void)y2; }
    // Battle: the seed the board is dealt from, when the battle has one.
    virtual std::optional<uint64_t> dealSeed() const { return std::nullopt; }
    // Battle display: the player's score and rubies.
    virtual void setMyDollar(int dollar) { (void)dollar; }
    virtual void setMyRuby(int ruby) { (void)ruby; }
    // Battle start panel: the battle starts without the rest of its countdown.
    virtual void stopCountdown() {}
    // Battle end (decides the battle, uploads the record, shows the result).
    virtual void processEndBattle() {}
};

}  // namespace tw
