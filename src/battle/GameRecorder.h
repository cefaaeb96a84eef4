#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "account/AccountRecords.h"
#include "engine/SingleInstance.h"
#include "engine/Timers.h"
#include "play/LevelObserver.h"

namespace tw {

struct HttpResponse;

// Records the player's play as a replay string (challenge levels up to the last board, and every
// battle), uploads the closed record, and in battle play replays the opponent's record against
// the game-time clock, so a pause delays both.
//
// Scene props (optional): "apiURL", the server's base address when the account client has none.
class GameRecorder : public SingleInstance<GameRecorder>, public LevelObserver {
public:
    static constexpr const char* kSampleRecord =
        "0.0,0,15|2.5,75,15|11.6,85,15|15.3,685,15|18.3,760,15|22.0,1360,15|24.4,1460,15|25.7,1535,"
        "15|33.5,2285,15|36.2,2287,15|40.0,END,END";

    std::string apiURL;
    std::string _data;
    std::string _sign;
    // The pairs removed, as the server replays them ("time,x1,y1,x2,y2" joined by "|").
    std::string _moves;
    // The clock in tenths of a second: float steps of 0.1 would drift from the written digits.
    int32_t _timeTenths = 0;
    std::string _replayString = kSampleRecord;
    std::string _opponentUsername = "opponent";
    std::vector<float> _replayTimes;
    std::vector<int> _replayDollars;
    std::vector<int> _replayRubies;
    // Whether each parsed sample is the end mark (a first sample may hold 0 and 0 too).
    std::vector<bool> _replayEnds;
    size_t _replayIndex = 0;
    OpponentInfo _opponent;
    bool _isEnd = false;
    int _lastDollar = 0;

    // LevelObserver
    void startRecord(int cIndex) override;
    void addVal(int coinNum, int rubyNum) override;
    void addMove(int x1, int y1, int x2, int y2) override;
    std::optional<uint64_t> dealSeed() const override;
    void endRecord() override;
    void processEndBattle() override;

    int getCups() const;
    void stopReplay();
    bool isEndBattle() const { return _isEnd; }
    int getLastDollar() const { return _lastDollar; }
    const std::string& getOpponentUsername() const { return _opponentUsername; }
    const std::string& getOpponentAvatarURL() const { return _opponent.avatar_url; }

    // State for the driver and the battle display.
    bool isRecording() const { return _recordStarted; }
    bool isClosed() const { return _closed; }
    bool isBattleEnded() const { return _battleEnded; }
    // The level's score as the level controller counts it; 0 without one.
    static int levelScore();
    // Uploads started by this recorder (at most one).
    int uploadsStarted() const { return _uploads; }
    // Why the battle ended: "time", "board", "opponent" (its record ran out) or "left"; "" before.
    const std::string& endReason() const { return _endReason; }
    void setEndReason(const std::string& why) {
        if (_endReason.empty()) _endReason = why;
    }

    void awake() override;
    void start() override;

private:
    void startReplay();
    void _processTimeUpdate();
    void _saveCurrentBattle();
    void _upload();
    std::string _serverBase() const;

    TimerId _clock = 0;
    std::vector<TimerId> _replayTimers;
    bool _recordStarted = false;
    bool _closed = false;
    bool _battleEnded = false;
    // The record ends with its end mark; one cut short by a fault does not end the battle.
    bool _replayWellFormed = false;
    int _uploads = 0;
    std::string _endReason;
};

}  // namespace tw
