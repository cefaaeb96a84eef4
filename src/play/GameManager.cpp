/*
 * Runs one level of the play scene from set-up to its end. awake() finds the scene objects and
 * offers the board listener; start() then works out kinds and time limit from mode, difficulty and
 * level, and only after that creates the board, which asks for these values through the listener.
 * From there a repeating timer lowers timeLineCurrent, the board reports removed pairs to
 * scoreUp(), and the level ends in outOfTime() or, in battle, in processEndBattle(). The flag
 * isPausingGame is shared by the countdown and the board, while recorders and battle displays hear
 * of events through _tellObservers().
 */
#include "play/GameManager.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <algorithm>

#include "board/BoardObject.h"
#include "board/BoardSceneDataCache.h"
#include "board/PicBoard.h"
#include "board/rules/BattleDeal.h"
#include "engine/Engine.h"
#include "lang/Lang.h"
#include "menus/PlaySound.h"
#include "play/BattleEndView.h"
#include "play/ConfigLevelInfo.h"
#include "play/DriverGame.h"
#include "play/LevelBoardListener.h"
#include "play/LevelObserver.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(GameManager);

namespace {

// Shared by both places that build a PicBoardChallenge: start() and generateChallengePicInfos().
const ConfigLevelInfo kConfigLevel;

// A missing key and a value that is not a string both give the default.
std::string propString(const nlohmann::json& props, const char* key, const char* def) {
    auto it = props.find(key);
    return it != props.end() && it->is_string() ? it->get<std::string>() : std::string(def);
}

}  // namespace

// ---- formulas

DifficultySetting GameManager::classicAdjusted(DifficultySetting base, int level) {
    // Within each cycle of 20 levels: 2 s less per level, one kind more per 5 levels.
    int n = level % 20;
    // In C++ the remainder of a negative level is negative: level -3 gives -3, which becomes 17
    // here.
    if (n < 0) n += 20;
    // Example: level 27 has n = 7, so 300 s becomes 286 s and 20 kinds become 21. The limits hold
    // whatever the base: never under 100 s, never over 35 kinds.
    base.numberOfSeconds = std::max(100, base.numberOfSeconds - 2 * n);
    base.maxPic = std::min(35, base.maxPic + n / 5);
    return base;
}

// Minutes are not split into hours: 3725 seconds gives "62:5".
std::string GameManager::timeText(int seconds) { return fmt::format("{}:{}", seconds / 60, seconds % 60); }

std::string GameManager::levelLabelText(int level, int difficulty) {
    return fmt::format("{}: {} ({})", Lang::text("level"), level,
                       Lang::text(Config::difficultyKey(difficulty)));
}

// ---- creation

void GameManager::awake() {
    // The listener must be in place before start() creates the board, since the board reaches the
    // level through it.
    _boardListener = std::make_unique<LevelBoardListener>(*this);
    provide<BoardListener>(_boardListener.get());
    usePlayCellLocator();
    provide<RubyView>(this);
    const auto& p = props();
    timeLineMaxBarWidth = p.value("timeLineMaxBarWidth", timeLineMaxBarWidth);
    Scene& s = scene();
    for (const char* key : {"playSoundPrefab", "effectManagerPrefab"}) {
        // The key's first letter picks the default name: "playSoundPrefab" falls back to
        // "PlaySound", the other key to "EffectManager".
        std::string name = propString(p, key, key[0] == 'p' ? "PlaySound" : "EffectManager");
        if (s.hasTemplate(name))
            s.instantiate(name, {0, 0});
        else
            spdlog::warn("GameManager: the scene has no template '{}'", name);
    }
    // Belongs in awake() because start() branches on the game mode from its first steps on.
    Config::initGameMode();
    _findSceneObjects();
}

// Objects are looked up once by fixed names; only the two ruby panels can be renamed by props. A
// missing object stays null, so each use has to check for it.
void GameManager::_findSceneObjects() {
    Scene& s = scene();
    const auto& p = props();
    timeLineObjectUI = s.find("timeLineObjectUI");
    timeLineBar = s.find("timeLineBar");
    timeSecondTxt = s.find("timeSecondTxt");
    txtLevel0 = s.find("txtLevel0");
    txtLevel1 = s.find("txtLevel1");
    rubyTotalTxt = s.find("rubyTotalTxt");
    rubyTotalTxt1 = s.find("rubyTotalTxt1");
    pausedPanel = s.find("pausedPanel");
    pausedTxtLevel0 = s.find("pausedTxtLevel0");
    pausedTxtLevel1 = s.find("pausedTxtLevel1");
    buyMoreRubyPanel = s.find(propString(p, "buyMoreRubyPanel", "buyMoreRubyPanel"));
    freeRubyPanel = s.find(propString(p, "freeRubyPanel", "freeRubyPanel"));
    battleUI = s.find("battleUI");
    battleStartUI = s.find("battleStartUI");
    BattleEndUI = s.find("BattleEndUI");
    winPanel = s.find("winPanel");
    failPanel = s.find("failPanel");
    saveMePanel = s.find("saveMePanel");
    saveMeForeverPanel = s.find("saveMeForeverPanel");
    giftBoxPanel = s.find("giftBoxPanel");
    nextBtn = s.find("nextBtn");
    backBtn = s.find("backBtn");
    for (size_t i = 0; i < 3; ++i) {
        stars[i] = s.find(fmt::format("star{}", i));
        txtBonuses[i] = s.find(fmt::format("txtBonus{}", i));
    }
}

// Values are layered: the shared scene data first, then the scene's own props over it. When
// neither has a value, the defaults of DifficultySetting stay.
void GameManager::_readSettings() {
    _sceneData = sharedBoardSceneData();
    if (_sceneData)
        for (size_t i = 0; i < 5; ++i)
            classicSettingPrefabs[i] = {_sceneData->difficulties[i].maxPic,
                                        _sceneData->difficulties[i].numberOfSeconds};
    // The scene may set its own difficulty values.
    auto it = props().find("classicSettingPrefabs");
    // Entries are matched by position. A short array leaves the later difficulties alone, entries
    // past the fifth are ignored, and an entry with only one of the two keys changes just that
    // one.
    if (it != props().end() && it->is_array())
        for (size_t i = 0; i < 5 && i < it->size(); ++i) {
            const auto& d = (*it)[i];
            if (!d.is_object()) continue;
            classicSettingPrefabs[i].maxPic = d.value("maxPic", classicSettingPrefabs[i].maxPic);
            classicSettingPrefabs[i].numberOfSeconds =
                d.value("numberOfSeconds", classicSettingPrefabs[i].numberOfSeconds);
        }
}

// ---- set-up of the level (first frame)

void GameManager::start() {
    // Must come first: the steps below read classicSettingPrefabs and _sceneData.
    _readSettings();
    // 1. The difficulty's values.
    classicDifficultySetting = classicSettingPrefabs[static_cast<size_t>(Config::difficultyIndex())];
    timeLineMax = classicDifficultySetting.numberOfSeconds;
    _maxPic = classicDifficultySetting.maxPic;
    // 2. Classic adjustment.
    if (Config::isClassicMode()) {
        // The adjusted values go to timeLineMax and _maxPic only; classicDifficultySetting keeps
        // the unadjusted ones.
        DifficultySetting adj = classicAdjusted(classicDifficultySetting, Config::getCurrentLevel());
        timeLineMax = adj.numberOfSeconds;
        _maxPic = adj.maxPic;
    }
    // 3. Challenge shapes.
    if (Config::isChallengeMode() || Config::isBattleMode()) {
        // Without scene data the challenge is built on empty tables rather than skipped.
        ChallengeTables tables = _sceneData ? _sceneData->challenge : ChallengeTables{};
        _boarChallenge = std::make_unique<PicBoardChallenge>(tables, kConfigLevel);
        _maxPic = _boarChallenge->getMaxPic();
        // Both players of a battle meet one deal: its kinds never follow the player's difficulty.
        if (Config::isBattleMode()) {
            // Uses the first layout even if _initGame() picks another for this screen's aspect, so
            // the number of kinds does not depend on the device.
            const BoardTemplate& first = _sceneData ? _sceneData->layouts[0] : BoardTemplate{};
            _maxPic = battleDealSpec(tables, Config::getCurrentLevel(), first._rows, first._cols).kinds;
        }
        // Replaces the difficulty's time limit in both challenge and battle play; the battle
        // branch above changes only the kinds.
        timeLineMax = _boarChallenge->getNumberOfSeconds();
    }
    // 4.
    updateRubyGUI();
    // 5.
    _initGame();
    // 6.
    if (Config::isChallengeMode() && Config::getCurrentLevel() <= Config::maxLevel)
        _tellObservers([](LevelObserver& o) { o.startRecord(0); });
    // 7.
    showNode(battleUI, Config::isBattleMode());
    // The clock stands still until initBattle() runs, so the start panel is shown here in place of
    // the level label.
    if (Config::isBattleMode()) {
        showNode(battleStartUI, true);
        showNode(txtLevel0, false);
    }
    // 8.
    _saveMeForeverIndex = 0;
}

// Needs timeLineMax and _maxPic in their final form: the clock is filled from the first, and the
// board asks for the second.
void GameManager::_initGame() {
    _scoreCount = 0;
    // The layout number counts from 1, so layout 2 takes prefabs[1] and layouts[1].
    int layout = selectBoardLayout(engine().aspect());
    std::vector<std::string> prefabs{"Board1", "Board2", "Board3"};
    auto it = props().find("boardPrefabs");
    // The prop replaces the names only as a whole: unless it is an array of exactly three strings,
    // the default names stay.
    if (it != props().end() && it->is_array() && it->size() == 3 &&
        std::all_of(it->begin(), it->end(), [](const auto& v) { return v.is_string(); }))
        prefabs = it->get<std::vector<std::string>>();
    const std::string& name = prefabs[static_cast<size_t>(layout - 1)];
    if (Node* n = scene().instantiate(name, {0, 0})) {
        _board = n->controller<BoardObject>();
        // The layout is set before the seed is handed over, both straight after the board is
        // created.
        if (_board && _sceneData) _board->setLayout(_sceneData->layouts[static_cast<size_t>(layout - 1)]);
        // A battle's deal, reshuffles and mixes come from the seed of its record (effects and
        // sounds draw elsewhere), so the other player and the server meet the same board.
        if (_board && Config::isBattleMode()) {
            std::optional<uint64_t> seed;
            _tellObservers([&seed](LevelObserver& o) {
                // The first observer with a seed decides; later ones are not asked. If none has
                // one, useDealSeed() is not called.
                if (!seed) seed = o.dealSeed();
            });
            if (seed) _board->useDealSeed(*seed);
        }
    }
    // Set-up goes on without a board; board() then returns null, which its callers have to check.
    if (!_board) spdlog::error("GameManager: board template '{}' gave no board", name);

    if (Config::isComfortableMode()) {
        showNode(timeLineObjectUI, false);
    } else {
        // In battle the clock is filled but not started: initBattle() does that once the start
        // countdown is over.
        timeLineCurrent = timeLineMax;
        if (!Config::isBattleMode()) startCountingTime();
    }
    _setLevelLabels();
}

void GameManager::_setLevelLabels() {
    std::string text = levelLabelText(Config::getCurrentLevel(), Config::gameDifficulty);
    if (txtLevel0) txtLevel0->setText(text);
    if (txtLevel1) txtLevel1->setText(text);
}

// The timer's callback holds this object's pointer, so it must not outlive the controller.
void GameManager::onDestroy() { stopCountingTime(); }

PicBoard* GameManager::board() const { return _board ? _board->board() : nullptr; }

BoardGrid GameManager::generateChallengePicInfos(int rows, int cols) {
    // start() builds the shape only for challenge and battle play; in other modes it is made on
    // first request and then kept.
    if (!_boarChallenge) {
        ChallengeTables tables = _sceneData ? _sceneData->challenge : ChallengeTables{};
        _boarChallenge = std::make_unique<PicBoardChallenge>(tables, kConfigLevel);
    }
    return _boarChallenge->generatePicInfos(rows, cols);
}

// ---- countdown

void GameManager::startCountingTime() {
    // Cancelling first keeps a second call from leaving two timers that would take two seconds off
    // per second. The first tick comes after one full second.
    stopCountingTime();
    _timerCounting = invokeRepeating(1.0f, 1.0f, [this] { _countingTick(); });
}

void GameManager::stopCountingTime() {
    // Id 0 means no timer, which makes a repeated stop harmless.
    if (_timerCounting) engine().timers().cancel(_timerCounting);
    _timerCounting = 0;
}

bool GameManager::isCounting() const {
    // The id alone is not enough: it may still be set when the engine no longer runs that timer.
    return _timerCounting && Engine::get().timers().isActive(_timerCounting);
}

void GameManager::_countingTick() {
    // A tick that arrives during a pause costs the player no time.
    if (isPausingGame) return;
    --timeLineCurrent;
    // The ticking sound starts with 9 seconds left, together with the red bar.
    if (timeLineCurrent <= 9) {
        if (PlaySound* ps = PlaySound::instance) ps->playTimeTick();
    }
    // Both ways of ending stop this timer themselves, and the display below is still refreshed so
    // that it shows the final value.
    if (timeLineCurrent <= 0) {
        if (Config::isBattleMode())
            processEndBattle();
        else
            outOfTime(false, true);
    }
    updateUITimeLine();
}

void GameManager::updateUITimeLine() {
    if (timeLineBar) {
        // The bar shrinks in proportion: 150 of 300 seconds at full width 228 gives 114. The
        // checks avoid a division by zero and a negative width.
        float w = timeLineMax > 0 ? timeLineMaxBarWidth * float(timeLineCurrent) / float(timeLineMax) : 0.0f;
        timeLineBar->setWidth(std::max(0.0f, w));
        // The colour warns that time runs out: amber under half a minute, red in the last ten.
        const Color calm{0x66, 0xBB, 0x6A, 0xFF}, amber{0xFF, 0xB3, 0x00, 0xFF}, red{0xE5, 0x39, 0x35, 0xFF};
        // The limits are exclusive: 30 is still calm, 29 is amber, 10 is still amber and 9 is red.
        const bool last = timeLineCurrent < kTimeRedBelow;
        timeLineBar->setColor(last ? red : timeLineCurrent < kTimeAmberBelow ? amber : calm);
        if (Node* back = timeLineBar->parent()) {
            const char* state = last ? "TimeRunningOut" : "TimeCalm";
            // The state is played only on a change; otherwise each update would start its
            // animation again.
            if (back->hasState(state) && back->currentState() != state) back->playState(state);
        }
    }
    if (timeSecondTxt) timeSecondTxt->setText(timeText(timeLineCurrent));
}

// ---- score

void GameManager::scoreUp() {
    ++_scoreCount;
    const int score = _scoreCount;
    // Reads the board's last match, so the board must have stored the pair before it reports the
    // score.
    if ((Config::isChallengeMode() || Config::isBattleMode()) && board()) {
        const MatchResult& m = board()->lastMatch();
        const int x1 = static_cast<int>(m.first.x), y1 = static_cast<int>(m.first.y);
        const int x2 = static_cast<int>(m.second.x), y2 = static_cast<int>(m.second.y);
        _tellObservers([=](LevelObserver& o) { o.addMove(x1, y1, x2, y2); });
    }
    if (Config::isChallengeMode() || Config::isBattleMode())
        _tellObservers([score](LevelObserver& o) { o.addVal(score, Config::getRuby()); });
    if (Config::isBattleMode()) _tellObservers([score](LevelObserver& o) { o.setMyDollar(score); });
}

void GameManager::processEndBattle() {
    // Later calls return here, so the observers get one end and the result is shown once.
    if (_battleEnded) return;
    _battleEnded = true;
    stopCountingTime();
    // The board stops taking taps: a pair after the end would change the verdict already sent.
    isPausingGame = true;
    // A pause may have left the time scale at 0. Play stays blocked by the flag above, not by
    // stopped time.
    engine().setTimeScale(1);
    // The observers decide the battle, so they are told before the view shows its result.
    _tellObservers([](LevelObserver& o) { o.processEndBattle(); });
    showNode(BattleEndUI, true);
    if (BattleEndView* view = findInterface<BattleEndView>()) view->showResult();
}

// ---- pause and continue

void GameManager::pauseGame() {
    // outOfTime() does not close the recorded play while this is set.
    _everPaused = true;
    showNode(pausedPanel, true);
    std::string text = Lang::text("level") + " " + std::to_string(Config::getCurrentLevel());
    if (pausedTxtLevel0) pausedTxtLevel0->setText(text);
    if (pausedTxtLevel1) pausedTxtLevel1->setText(text);
    isPausingGame = true;
    engine().setTimeScale(0);
}

void GameManager::processPauseGame() {
    // Holds play without the paused panel and without setting _everPaused, unlike pauseGame().
    isPausingGame = true;
    engine().setTimeScale(0);
}

void GameManager::continueGame() {
    showNode(pausedPanel, false);
    processContinueGame();
}

void GameManager::processContinueGame() {
    isPausingGame = false;
    engine().setTimeScale(1);
    // outOfTime() cancels the countdown, so going on after a save-me offer needs a new one. After
    // a plain pause the old timer is still active and is kept.
    if (!isCounting() && !Config::isComfortableMode()) startCountingTime();
}

void GameManager::addMoreTime(int timeInSeconds) {
    // Only adds to the clock; a stopped countdown is started again by processContinueGame().
    timeLineCurrent += timeInSeconds;
    updateUITimeLine();
}

// ---- rubies

void GameManager::showBuyMoreRuby(int fromMode) {
    isPausingGame = true;
    engine().setTimeScale(0);
    // Kept until the panel closes, when onBuyMoreRubyClosed() uses it to choose whether play
    // resumes.
    buyMoreFromMode = fromMode;
    if (PlaySound* ps = PlaySound::instance) ps->playTouch();
    if (buyMoreRubyPanel)
        buyMoreRubyPanel->setActive(true);
    else
        spdlog::warn("GameManager: the scene has no rubies panel");
}

void GameManager::onBuyMoreRubyClosed() {
    updateRubyGUI();
    // For smaller values the game stays paused, as showBuyMoreRuby() left it.
    if (buyMoreFromMode >= 2) continueGame();
}

void GameManager::showFreeRubyPanel() {
    if (freeRubyPanel)
        freeRubyPanel->setActive(true);
    else
        spdlog::warn("GameManager: the scene has no free-ruby panel");
}

void GameManager::updateRubyGUI() {
    int ruby = Config::getRuby();
    std::string text = std::to_string(ruby);
    if (rubyTotalTxt) rubyTotalTxt->setText(text);
    if (rubyTotalTxt1) rubyTotalTxt1->setText(text);
    if (Config::isBattleMode()) _tellObservers([ruby](LevelObserver& o) { o.setMyRuby(ruby); });
}

// ---- battle

void GameManager::_tellObservers(const std::function<void(LevelObserver&)>& fn) {
    Interfaces& provided = engine().interfaces();
    // An observer's reaction may remove another one, so each is checked again just before its
    // call.
    for (LevelObserver* o : provided.all<LevelObserver>())
        if (provided.has(o)) fn(*o);
}

// The score test keeps a board that has not lost a pair yet from counting as cleared.
bool GameManager::isBoardCleared() const { return _scoreCount > 0 && board() && !board()->_isRemainPics(); }

void GameManager::leaveBattle() {
    if (_battleEnded) return;
    // Set before the calls below, so observers told of the end can already see that the player
    // left.
    _leftBattle = true;
    // Left during the start countdown: the battle starts and ends at once.
    if (!_battleStarted) {
        // The countdown is stopped first, then initBattle() opens the record, so the end that
        // follows has a record to close.
        _tellObservers([](LevelObserver& o) { o.stopCountdown(); });
        initBattle();
    }
    processEndBattle();
}

bool GameManager::isBattleStarting() const { return Config::isBattleMode() && !_battleStarted; }

void GameManager::initBattle() {
    // Reached from the start countdown or from leaveBattle(); only the first call starts the clock
    // and the record.
    if (_battleStarted) return;
    _battleStarted = true;
    startCountingTime();
    _tellObservers([](LevelObserver& o) { o.startRecord(0); });
}

}  // namespace tw
