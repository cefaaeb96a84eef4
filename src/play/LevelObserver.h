#pragma once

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
    // Battle display: the player's score and rubies.
    virtual void setMyDollar(int dollar) { (void)dollar; }
    virtual void setMyRuby(int ruby) { (void)ruby; }
    // Battle end (decides the battle, uploads the record, shows the result).
    virtual void processEndBattle() {}
};

}  // namespace tw
