/*
 * Publishes a JSON snapshot of the lobby to the driver under "lobby". The provider starts from the
 * live BattleCanvasHandler and reads shown texts and visibility from its nodes, while the history
 * rows are looked up by name in the current engine's scene. It reads the nodes without changing
 * them.
 */
#include "battle/LobbyDriverState.h"

#include <nlohmann/json.hpp>

#include "battle/BattleBox.h"
#include "battle/BattleCanvasHandler.h"
#include "engine/Driver.h"
#include "engine/Engine.h"
#include "engine/Scene.h"

namespace tw {

namespace {

// A missing node becomes JSON null, which differs from a node whose text is empty.
nlohmann::json textOf(const Node* n) {
    if (!n) return nullptr;
    return {{"text", n->plainText()}, {"color", formatColor(n->textLook().color)}};
}

nlohmann::json rowsOf(Scene& s) {
    nlohmann::json rows = nlohmann::json::array();
    // Rows without a node or a BattleBox are skipped, so an array position can differ from the
    // row's number; boxIndex identifies the row.
    for (int i = 0; i < BattleList::kSize; ++i) {
        Node* n = s.find("battleBox" + std::to_string(i));
        BattleBox* box = n ? n->controller<BattleBox>() : nullptr;
        if (!box) continue;
        nlohmann::json r{{"boxIndex", box->boxIndex}, {"visible", n->isVisible()}};
        // A box without an item reports just its index and visibility, so a reader must expect the
        // other keys to be absent.
        if (box->item()) {
            r["username"] = box->opponentUsernameTxt ? box->opponentUsernameTxt->plainText() : "";
            r["avatar"] = box->opponentAvatar ? box->opponentAvatar->sprite() : "";
            r["status"] = textOf(box->battleStatusTxt);
            r["cups"] = textOf(box->cupsTxt);
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace

void registerLobbyDriverState() {
    // The static flag makes repeated calls harmless: the provider is added once per process.
    static bool done = false;
    if (done) return;
    done = true;
    Driver::addStateProvider("lobby", []() -> nlohmann::json {
        // Looked up anew on each query, because the provider outlives any one scene; null is the
        // answer while either object is missing.
        BattleCanvasHandler* h = BattleCanvasHandler::instance;
        Engine* e = Engine::current();
        if (!h || !e) return nullptr;
        nlohmann::json open = nlohmann::json::array();
        for (Node* p : h->backOrder())
            if (nodeVisible(p)) open.push_back(p->name());
        for (Node* p : {h->rewardNotificationPanel, h->buyMoreRubyPanel})
            if (nodeVisible(p)) open.push_back(p->name());
        return {{"online", textOf(h->onlineTxt)},
                {"cups", h->totalCupsTxt ? h->totalCupsTxt->plainText() : ""},
                {"rubies", h->rubyTxt ? h->rubyTxt->plainText() : ""},
                {"intro", nodeVisible(h->introTextOb)},
                {"rows", rowsOf(e->scene())},
                {"openPanels", std::move(open)},
                {"videoButton", nodeVisible(h->rewardedVideoButton)},
                {"awardsPaid", h->awardsPaid()},
                {"award",
                 {{"rubies", h->gemsAwardTxt ? h->gemsAwardTxt->plainText() : ""},
                  {"rank", h->rankAwardTxt ? h->rankAwardTxt->plainText() : ""},
                  {"week", h->weekIdAwardTxt ? h->weekIdAwardTxt->plainText() : ""}}}};
    });
}

}  // namespace tw
