/*
 * Gives the driver two views of the running game as JSON, built anew at each query from the
 * recorder, the level, the upload queue and the battle display. Registration hands over two
 * lambdas that capture nothing and look up the current instances when asked, so they hold no
 * pointer to a scene that has gone. With no recorder both answer JSON null.
 */
#include "battle/BattleDriverState.h"

#include <nlohmann/json.hpp>

#include "account/BattleUploads.h"
#include "battle/BattleUI.h"
#include "battle/GameRecorder.h"
#include "engine/Driver.h"
#include "play/GameManager.h"
#include "state/Config.h"

namespace tw {

void registerBattleDriverState() {
    // GameRecorder::awake() calls this for each recorder; the flag keeps the providers from being
    // added more than once per process.
    static bool done = false;
    if (done) return;
    done = true;
    Driver::addStateProvider("recorder", []() -> nlohmann::json {
        GameRecorder* r = GameRecorder::instance;
        if (!r) return nullptr;
        return {{"data", r->_data},
                {"moves", r->_moves},
                {"recording", r->isRecording()},
                {"closed", r->isClosed()},
                {"uploads", r->uploadsStarted()},
                {"keptUploads", BattleUploads::kept().size()},
                {"uploadsInFlight", BattleUploads::inFlight()},
                {"pendingCups", BattleUploads::pendingCups()}};
    });
    Driver::addStateProvider("battle", []() -> nlohmann::json {
        GameRecorder* r = GameRecorder::instance;
        // Null outside battle mode too, where a recorder may still be recording an ordinary level.
        if (!r || !Config::isBattleMode()) return nullptr;
        const bool ended = r->isBattleEnded();
        nlohmann::json b{{"opponent",
                          {{"userId", r->_opponent.user_id},
                           {"username", r->getOpponentUsername()},
                           {"recordId", r->_opponent.record_id},
                           {"offerId", r->_opponent.offer_id},
                           {"dealSeed", r->_opponent.deal_seed},
                           {"avatarUrl", r->getOpponentAvatarURL()}}},
                         {"myScore", GameRecorder::levelScore()},
                         {"opponentScore", r->getLastDollar()},
                         {"opponentRecordEnded", r->isEndBattle()},
                         {"ended", ended},
                         {"starting", GameManager::instance && GameManager::instance->isBattleStarting()},
                         {"endReason", r->endReason()},
                         {"verdict", nullptr}};
        // Equal scores are a win: 300 to 300 gives "win", 299 to 300 gives "lose". Until the
        // battle has ended the verdict stays null and "cups" is left out.
        if (ended) b["verdict"] = GameRecorder::levelScore() >= r->getLastDollar() ? "win" : "lose";
        if (ended) b["cups"] = r->getCups();
        if (BattleUI* ui = BattleUI::instance)
            b["display"] = {{"myDollar", ui->shownDollar(0)}, {"opponentDollar", ui->shownDollar(1)}};
        return b;
    });
}

}  // namespace tw
