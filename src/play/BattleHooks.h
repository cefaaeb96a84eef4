#pragma once
#include <functional>

namespace tw {

// What the level controller asks of the battle part (recorder and battle display). The
// battle part fills these when its objects exist; an empty hook does nothing, so a scene
// or a build without battle play simply skips them.
struct BattleHooks {
    // Recorder: a new record; one sample (score, rubies); the end of the recorded play.
    static inline std::function<void(int cIndex)> startRecord;
    static inline std::function<void(int coinNum, int rubyNum)> addVal;
    static inline std::function<void()> endRecord;
    // Battle display: the player's score and rubies.
    static inline std::function<void(int dollar)> setMyDollar;
    static inline std::function<void(int ruby)> setMyRuby;
    // Battle end (decides the battle, uploads the record, shows the result).
    static inline std::function<void()> processEndBattle;

    static void clear() {
        startRecord = nullptr;
        addVal = nullptr;
        endRecord = nullptr;
        setMyDollar = nullptr;
        setMyRuby = nullptr;
        processEndBattle = nullptr;
    }
};

}  // namespace tw
