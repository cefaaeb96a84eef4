/*
 * Shows the weekly ranking either from the answer kept in the key-value store or from a new server
 * request. Both ways end in onListReady, which checks the text, stores it with the time and the
 * entry bound, and then writes the labels and rows. The stored time, text and bound are what the
 * next fill uses to choose between the two ways.
 */
#include "battle/WeeklyCupsUI.h"

#include <spdlog/spdlog.h>

#include <cstdint>
#include <nlohmann/json.hpp>

#include "account/AccountManager.h"
#include "account/JsonFields.h"
#include "battle/RankRecordUI.h"
#include "battle/RankRows.h"
#include "engine/Engine.h"
#include "engine/MemoryStore.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "lang/Lang.h"
#include "rewards/PanelParts.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(WeeklyCupsUI);

namespace {

constexpr const char* kMinTopCupsKey = "min_top_cups";
constexpr const char* kLastUpdateKey = "weeklycup_last_update";
constexpr const char* kDataStringKey = "weeklycup_string";

KeyValueStore& store() {
    // Without a wired store the values live in one static memory store, shared by all calls and
    // lost when the program ends.
    if (Services::store) return *Services::store;
    static MemoryStore fallback;
    return fallback;
}

}  // namespace

int WeeklyCupsUI::_min_top_cups() { return store().getInt(kMinTopCupsKey, 0); }
void WeeklyCupsUI::_min_top_cups(int v) { store().setInt(kMinTopCupsKey, v); }
int WeeklyCupsUI::_lastupdate() { return store().getInt(kLastUpdateKey, 0); }
void WeeklyCupsUI::_lastupdate(int v) { store().setInt(kLastUpdateKey, v); }
std::string WeeklyCupsUI::_dataString() { return store().getString(kDataStringKey, ""); }
void WeeklyCupsUI::_dataString(const std::string& v) { store().setString(kDataStringKey, v); }

void WeeklyCupsUI::awake() {
    rankRecords = findRankRows(*this, "weeklyRow");
    loadingObject = findPanelPart(*this, "loadingObject", "weeklyLoading");
    myRankTxt = findPanelPart(*this, "myRankTxt", "weeklyMyRank");
    myCupsTxt = findPanelPart(*this, "myCupsTxt", "weeklyMyCups");
    noRankNotice = findPanelPart(*this, "noRankNotice", "weeklyNoRankNotice");
    bindCloseButton("WeeklyCupsUI");
}

void WeeklyCupsUI::fill() {
    if (loadingObject) loadingObject->setActive(true);
    const std::string stored = _dataString();
    // Widened to 64 bits so that the subtraction cannot overflow. With no update stored the age is
    // the whole current timestamp.
    const int64_t age = int64_t(Config::getCurrentTimeStamp()) - _lastupdate();
    // An age of exactly 600 still counts as fresh. With a bound of 55, a player with 54 cups gets
    // the stored list, while one with 55 causes a request. A bound never stored reads as 0, which
    // no count from 0 up is below.
    if (age <= kRefreshSeconds && !stored.empty() && Config::weeklyCups() < _min_top_cups()) {
        onListReady(stored);
        return;
    }
    AccountManager* am = AccountManager::instance;
    if (!am) return;
    // The answer may come after this panel is gone, so the callback keeps the node's id and looks
    // the panel up again instead of holding a pointer to it.
    const NodeId self = node().id();
    am->onGetWeeklyList = [self](const std::string& text) {
        Engine* e = Engine::current();
        Node* n = e ? e->scene().findById(self) : nullptr;
        if (auto* panel = n && !n->isDestroyed() ? n->controller<WeeklyCupsUI>() : nullptr)
            panel->onListReady(text);
    };
    // Sent after the callback is set, so that even an immediate answer finds its receiver.
    am->sendWeeklyCupsRequest();
}

void WeeklyCupsUI::onListReady(const std::string& dataString) {
    const nlohmann::json answer = nlohmann::json::parse(dataString, nullptr, false);
    if (!answer.is_object() || !answer.contains("data") || !answer["data"].is_object()) {
        spdlog::warn("weekly list: the answer is no weekly list; nothing shown");
        return;
    }
    // Nothing is stored before this point, so a rejected answer leaves the earlier list and its
    // time untouched.
    _lastupdate(Config::getCurrentTimeStamp());
    if (loadingObject) loadingObject->setActive(false);
    _dataString(dataString);

    const nlohmann::json& data = answer["data"];
    // An answer without the player's own entry is treated as an empty one.
    const nlohmann::json me = data.contains("me") ? data["me"] : nlohmann::json::object();
    const int rank = jsonInt(me, "rank");
    // Rank 0 stands for a player without a rank.
    if (rank != 0) {
        if (myRankTxt) myRankTxt->setText(Lang::text("your_rank_2dot") + std::to_string(rank));
        if (noRankNotice) noRankNotice->setActive(false);
    } else {
        if (myRankTxt) myRankTxt->setText(Lang::text("no_rank_round"));
        if (noRankNotice) noRankNotice->setActive(true);
    }
    // An answer without the bound leaves the stored one in force.
    if (me.is_object() && me.contains("min_top_cups")) _min_top_cups(jsonInt(me, "min_top_cups"));
    if (myCupsTxt) myCupsTxt->setPlainText(jsonText(me, "weekly_cups"));
    if (data.contains("rows")) fillRankRows(rankRecords, data["rows"], kMaxRows, false);
}

}  // namespace tw
