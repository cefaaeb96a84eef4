// The level end outside battle play: the save-me offers, the win with its stars and ruby
// bonuses, the loss, and the gift box every third finished level.
#include <string>

#include "board/rules/LevelEndRules.h"
#include "engine/Engine.h"
#include "play/GameManager.h"
#include "play/LevelObserver.h"
#include "play/PlayCanvasHandler.h"
#include "play/PlaySound.h"
#include "rewards/GiftBoxHandler.h"
#include "state/Config.h"

namespace tw {
namespace {

void openGiftBox(Node* giftBoxPanel) {
    if (!giftBoxPanel) return;
    giftBoxPanel->setActive(true);
    // The box opens on its offer, never on the thanks of an earlier visit.
    if (GiftBoxHandler* g = GiftBoxHandler::instance) {
        if (g->giftObject) g->giftObject->setActive(true);
        if (g->thankyouObject) g->thankyouObject->setActive(false);
    }
}

}  // namespace

void GameManager::outOfTime(bool isWin, bool saveMeForever) {
    stopCountingTime();
    isPausingGame = true;
    engine().setTimeScale(0);
    _isWin = isWin;

    // Only the first end of a level played straight through closes the recorded play.
    if ((Config::isChallengeMode() || Config::isBattleMode()) && !_isSaved && !_everPaused) {
        _tellObservers([](LevelObserver& o) { o.endRecord(); });
    }

    if (isWin) {
        Config::increaseCurrentLevel(1);
        _showGUIEndGame(true);
        return;
    }
    if (!_isSaved && !Config::isBattleMode()) {
        _isSaved = true;
        if (saveMePanel) saveMePanel->setActive(true);
        return;
    }
    if (Config::isBattleMode() || !saveMeForever) {
        _showGUIEndGame(false);
        return;
    }
    ++_saveMeForeverIndex;
    if (saveMeForeverPanel) saveMeForeverPanel->setActive(true);
}

void GameManager::_showGUIEndGame(bool isWin) {
    Config::addNumberOfPlay(1);
    // An ended level has no use for more time.
    if (PlayCanvasHandler::instance) PlayCanvasHandler::instance->stopReward15sCheck();

    if (!isWin) {
        if (PlaySound::instance) PlaySound::instance->playGameOver();
        if (failPanel) failPanel->setActive(true);
        return;
    }

    // The end animations run in game time.
    engine().setTimeScale(1);
    for (Node* s : stars)
        if (s) s->setActive(false);
    for (Node* t : txtBonuses)
        if (t) t->setText("");
    if (nextBtn) nextBtn->setActive(false);
    if (backBtn) backBtn->setActive(false);
    if (winPanel) winPanel->setActive(true);

    const bool comfortable = Config::isComfortableMode();
    if (!comfortable) _starNum = levelEnd::starsForSecondsLeft(timeLineCurrent);
    bonusNumers =
        levelEnd::bonuses(Config::getCurrentLevel(), Config::difficultyIndex(), comfortable, _starNum);
    Config::addRuby(bonusNumers[0] + bonusNumers[1] + bonusNumers[2]);
    updateRubyGUI();
    if (PlayCanvasHandler::instance) PlayCanvasHandler::instance->updateRemainHelp();

    _starNumCount = 0;
    _bonusCount = 0;
    const float step = levelEnd::kRevealStep;
    _starTimer = invokeRepeating(step, step, [this] { _showStar(); });
    invoke(levelEnd::bonusRevealStart(_starNum),
           [this, step] { _bonusTimer = invokeRepeating(step, step, [this] { _showBonus(); }); });
    invoke(levelEnd::endButtonsDelay(_starNum), [this] {
        if (nextBtn) nextBtn->setActive(true);
        if (backBtn) backBtn->setActive(true);
    });

    if (levelEnd::giftBoxDue(Config::getNumOfPlay(), Config::getRatedForGift())) {
        Config::setRateGiftAvailable(true);
        invoke(levelEnd::giftBoxDelay(_starNum), [this] {
            if (PlaySound::instance) PlaySound::instance->playCatchedDiamond();
            openGiftBox(giftBoxPanel);
        });
    }
}

void GameManager::_showStar() {
    if (_starNumCount >= 0 && _starNumCount < int(stars.size()) && stars[_starNumCount])
        stars[_starNumCount]->setActive(true);
    if (PlaySound::instance) PlaySound::instance->playCatchedGold();
    ++_starNumCount;
    // At least one star shows: with no stars computed (comfortable play) the first call ends it.
    if (_starNumCount >= _starNum) {
        _starNumCount = 0;
        cancelInvoke(_starTimer);
        _starTimer = 0;
    }
}

void GameManager::_showBonus() {
    if (_bonusCount >= 0 && _bonusCount < int(txtBonuses.size())) {
        if (Node* t = txtBonuses[_bonusCount]) t->setText("+" + std::to_string(bonusNumers[_bonusCount]));
    }
    if (PlaySound::instance) PlaySound::instance->playCatchedDiamond();
    ++_bonusCount;
    if (_bonusCount >= int(txtBonuses.size())) {
        cancelInvoke(_bonusTimer);
        _bonusTimer = 0;
        if (PlaySound::instance) PlaySound::instance->playVictory();
    }
}

void GameManager::closeSaveMePanel() {
    if (saveMePanel) saveMePanel->setActive(false);
}

void GameManager::closeSaveMeForeverPanel() {
    if (saveMeForeverPanel) saveMeForeverPanel->setActive(false);
}

int GameManager::getSaveMeForeverIndex() const { return _saveMeForeverIndex; }

}  // namespace tw
