#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "board/rules/BoardSceneData.h"
#include "board/rules/PicBoardChallenge.h"
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "engine/Timers.h"
#include "rewards/RubyView.h"
#include "play/LevelBoardListener.h"

namespace tw {

class PicBoard;
class LevelObserver;
class BoardObject;

// Picture kinds and time limit of one difficulty (the scene's classicSettingPrefabs).
struct DifficultySetting {
    int maxPic = 20;
    int numberOfSeconds = 300;
};

// The level controller of the play scene "Main": set-up by mode, difficulty and level, the
// one-second countdown of the time line, pause and continue, the score, and the hand-over to
// the level end (GameManagerLevelEnd.cpp) or to the battle end.
//
// Scene props (all optional): "timeLineMaxBarWidth" (228), "playSoundPrefab" ("PlaySound"),
// "effectManagerPrefab" ("EffectManager"), "boardPrefabs" (["Board1", "Board2", "Board3"]),
// "classicSettingPrefabs" ([{maxPic, numberOfSeconds} x 5]; default: assets/scenes/board.json),
// "buyMoreRubyPanel" ("buyMoreRubyPanel"), "freeRubyPanel" ("freeRubyPanel").
class GameManager : public SingleInstance<GameManager>, public RubyView {
public:
    void awake() override;
    void start() override;
    void onDestroy() override;

    // ---- called by the board
    int getMaxPic() const { return _maxPic; }
    bool isPausing() const { return isPausingGame; }
    // Battle play before the start countdown has ended.
    bool isBattleStarting() const;
    // The challenge shape of the current level on a rows x cols board.
    BoardGrid generateChallengePicInfos(int rows, int cols);
    void scoreUp();
    // Level end outside battle play (GameManagerLevelEnd.cpp).
    void outOfTime(bool isWin, bool saveMeForever);
    // Battle end: handed to the level observers (LevelObserver); nothing happens without one.
    void processEndBattle();

    // ---- called by the play screen and the rewards panels
    void pauseGame();
    void processPauseGame();
    void continueGame();
    void processContinueGame();
    void addMoreTime(int timeInSeconds);
    bool isEverPaused() const { return _everPaused; }
    void setEverPause(bool pauseVal) { _everPaused = pauseVal; }
    void showBuyMoreRuby(int fromMode);
    void showFreeRubyPanel();
    void updateRubyGUI() override;
    // The rubies panel was closed: refresh the counters and, when it came from the hint
    // (buyMoreFromMode >= 2), continue play.
    void onBuyMoreRubyClosed();
    void onRubiesPanelClosed() override { onBuyMoreRubyClosed(); }

    // ---- level end (GameManagerLevelEnd.cpp)
    void closeSaveMePanel();
    void closeSaveMeForeverPanel();
    int getSaveMeForeverIndex() const;
    void _showGUIEndGame(bool isWin);

    // ---- battle start countdown
    void initBattle();
    // The player leaves the battle (the close button): it ends now, as if its time had run out.
    void leaveBattle();
    bool hasLeftBattle() const { return _leftBattle; }
    bool isBattleEnded() const { return _battleEnded; }
    // Pairs were removed and no tile is left.
    bool isBoardCleared() const;

    // ---- internal, public for the play screen, the driver and tests
    void startCountingTime();
    void stopCountingTime();
    bool isCounting() const;
    void updateUITimeLine();
    int getScore() const { return _scoreCount; }
    // The running board (null before the first frame).
    PicBoard* board() const;
    BoardObject* boardObject() const { return _board; }
    // The countdown step (the repeating timer calls it once a second).
    void _countingTick();

    // ---- formulas of the set-up, as plain functions
    // Classic adjustment of a difficulty's values for a level (cycles of 20 levels).
    static DifficultySetting classicAdjusted(DifficultySetting base, int level);
    // "m:s" without leading zeros: 65 -> "1:5".
    static std::string timeText(int seconds);
    // "level" text, ": ", level, " (", difficulty text, ")".
    static std::string levelLabelText(int level, int difficulty);

    // ---- state (names of the level controller)
    int timeLineMax = 300;
    int timeLineCurrent = 0;
    float timeLineMaxBarWidth = 228;
    // Seconds left under which the time bar turns amber, and red and pulsing.
    static constexpr int kTimeAmberBelow = 30;
    static constexpr int kTimeRedBelow = 10;
    int _maxPic = 30;
    int _scoreCount = 0;
    bool isPausingGame = false;
    bool _everPaused = false;
    bool _isWin = false;
    bool _isSaved = false;
    bool _battleStarted = false;
    bool _leftBattle = false;
    bool _battleEnded = false;  // the countdown, the last pair and the opponent's record may each end it
    int _saveMeForeverIndex = 0;
    int buyMoreFromMode = 0;
    DifficultySetting classicDifficultySetting;
    std::array<DifficultySetting, 5> classicSettingPrefabs{};
    std::unique_ptr<PicBoardChallenge> _boarChallenge;
    std::array<int, 3> bonusNumers{0, 0, 0};
    int _starNum = 0;
    int _starNumCount = 0;
    int _bonusCount = 0;

    // ---- scene objects (null when the scene lacks them)
    Node* timeLineObjectUI = nullptr;
    Node* timeLineBar = nullptr;
    Node* timeSecondTxt = nullptr;
    Node* txtLevel0 = nullptr;
    Node* txtLevel1 = nullptr;
    Node* rubyTotalTxt = nullptr;
    Node* rubyTotalTxt1 = nullptr;
    Node* pausedPanel = nullptr;
    Node* pausedTxtLevel0 = nullptr;
    Node* pausedTxtLevel1 = nullptr;
    Node* buyMoreRubyPanel = nullptr;
    Node* freeRubyPanel = nullptr;
    Node* battleUI = nullptr;
    Node* battleStartUI = nullptr;
    Node* BattleEndUI = nullptr;
    // Level end (used by GameManagerLevelEnd.cpp).
    Node* winPanel = nullptr;
    std::array<Node*, 3> stars{};
    std::array<Node*, 3> txtBonuses{};
    Node* nextBtn = nullptr;
    Node* backBtn = nullptr;
    Node* failPanel = nullptr;
    Node* saveMePanel = nullptr;
    Node* saveMeForeverPanel = nullptr;
    Node* giftBoxPanel = nullptr;

    // Level-end timers (GameManagerLevelEnd.cpp).
    TimerId _starTimer = 0;
    TimerId _bonusTimer = 0;
    void _showStar();
    void _showBonus();

private:
    std::unique_ptr<LevelBoardListener> _boardListener;  // provided to the board while awake
    // Every LevelObserver the scene provides; one dropped by an earlier call is skipped.
    void _tellObservers(const std::function<void(LevelObserver&)>& fn);
    void _findSceneObjects();
    void _readSettings();
    void _initGame();
    void _setLevelLabels();

    TimerId _timerCounting = 0;
    BoardObject* _board = nullptr;
    const BoardSceneData* _sceneData = nullptr;  // parsed once per run
};

}  // namespace tw
