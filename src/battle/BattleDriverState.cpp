#include "battle/BattleDriverState.h"

#include <nlohmann/json.hpp>

#include "battle/BattleUI.h"
#include "battle/GameRecorder.h"
#include "engine/Driver.h"
#include "play/GameManager.h"
#include "state/Config.h"

namespace tw {

void registerBattleDriverState() {
    static bool done = false;
    if (done) return;
    done = true;
    Driver::addStateProvider("recorder", []() -> nlohmann::json {
        GameRecorder* r = GameRecorder::instance;
        if (!r) return nullptr;
        return {{"data", r->_data},
                {"recording", r->isRecording()},
                {"closed", r->isClosed()},
                {"uploads", r->uploadsStarted()}};
    });
    Driver::addStateProvider("battle", []() -> nlohmann::json {
        GameRecorder* r = GameRecorder::instance;
        if (!r || !Config::isBattleMode()) return nullptr;
        const bool ended = r->isBattleEnded();
        nlohmann::json b{{"opponent",
                          {{"userId", r->_opponent.user_id},
                           {"username", r->getOpponentUsername()},
                           {"recordId", r->_opponent.record_id},
                           {"avatarUrl", r->getOpponentAvatarURL()}}},
                         {"myScore", GameRecorder::levelScore()},
                         {"opponentScore", r->getLastDollar()},
                         {"opponentRecordEnded", r->isEndBattle()},
                         {"ended", ended},
                         {"verdict", nullptr}};
        if (ended) b["verdict"] = GameRecorder::levelScore() >= r->getLastDollar() ? "win" : "lose";
        if (ended) b["cups"] = r->getCups();
        if (BattleUI* ui = BattleUI::instance)
            b["display"] = {{"myDollar", ui->shownDollar(0)}, {"opponentDollar", ui->shownDollar(1)}};
        return b;
    });
}

}  // namespace tw
