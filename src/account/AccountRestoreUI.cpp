/*
 * Runs the choice between the server's progress and the device's. A view registered with
 * AccountManager fills the two summary texts and then opens the box, through AccountGUI when there
 * is one and directly otherwise. Each click handler closes the box before it hands the decision to
 * AccountManager. A choice still pending when the scene wakes is shown again from the user record
 * AccountManager holds.
 */
#include "account/AccountRestoreUI.h"

#include <string>
#include <vector>

#include "account/AccountGUI.h"
#include "account/AccountManager.h"
#include "account/JsonFields.h"
#include "account/UserProgress.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "menus/MenuSounds.h"
#include "menus/TitleCanvasHandler.h"

namespace tw {

TW_REGISTER_CONTROLLER(AccountRestoreUI);

namespace {

// Replaces the first occurrence of each numbered mark: "{0} rubies, level {1}" with "50" and "3"
// gives "50 rubies, level 3". A mark missing from the format is skipped. Values go in one after
// another, so a value must not itself contain a later mark; the callers here pass only numbers.
std::string fill(std::string format, const std::vector<std::string>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        if (auto at = format.find(mark); at != std::string::npos) format.replace(at, mark.size(), values[i]);
    }
    return format;
}

std::string describe(const char* captionKey, const progress::Summary& p) {
    std::string out = Lang::text(captionKey) + "\n" +
                      fill(Lang::text("progress_summary"), {std::to_string(p.rubies), std::to_string(p.playerLevel)});
    // The three furthest levels are printed only when the summary knows them; otherwise a line of
    // text takes their place, so the player does not read unknown levels as real ones.
    if (p.levelsKnown)
        out += "\n" + fill(Lang::text("progress_levels"), {std::to_string(p.furthest[0]), std::to_string(p.furthest[1]),
                                                           std::to_string(p.furthest[2])});
    else
        out += "\n" + Lang::text("progress_rubies_only");
    return out;
}

// Both copies side by side, so that the player sees what each choice keeps.
void showSides(const nlohmann::json& data) {
    Engine* e = Engine::current();
    if (!e) return;
    Scene& s = e->scene();
    // With no "user_data" a null value goes to summarize, while the experience is still read from
    // the outer object.
    const nlohmann::json server = data.is_object() && data.contains("user_data") ? data["user_data"] : nlohmann::json();
    if (Node* n = s.find("optionServerTxt"))
        n->setPlainText(describe("progress_on_server", progress::summarize(server, jsonInt(data, "user_exp"))));
    if (Node* n = s.find("optionDeviceTxt")) n->setPlainText(describe("progress_on_device", progress::deviceSummary()));
}

}  // namespace

void AccountRestoreUI::awake() {
    scene().bindHandler("AccountRestoreUI.ClickUseServer", [this](const ClickEvent&) { ClickUseServer(); });
    scene().bindHandler("AccountRestoreUI.ClickUserLocal", [this](const ClickEvent&) { ClickUserLocal(); });
    registerChoiceView();
    // A choice left open when the game ended is asked again: until then nothing is saved.
    if (AccountManager::instance && AccountManager::isLogined() && AccountManager::choicePending())
        invokeUnscaled(0.0f, [] {
            // This runs from a timer, so the conditions tested in awake() may have changed and are
            // tested again.
            AccountManager* am = AccountManager::instance;
            if (!am || !AccountManager::isLogined() || !AccountManager::choicePending()) return;
            registerChoiceView();
            // The box lies on the account panel: that opens first.
            if (AccountGUI::instance && !AccountGUI::instance->node().activeSelf() && TitleCanvasHandler::instance)
                TitleCanvasHandler::instance->ClickShowAccountPanel();
            // Rebuilt with the two keys showSides reads from a server answer, so both ways into
            // the box share one display path.
            showSides({{"user_data", am->_user.user_data}, {"user_exp", am->_user.user_exp}});
            if (AccountGUI::instance)
                AccountGUI::instance->showOptionBox();
            else if (instance)
                instance->node().setActive(true);
        });
}


void AccountRestoreUI::registerChoiceView() {
    if (!AccountManager::instance) return;
    // The callback captures nothing and looks up the instances when it is called, so it holds no
    // pointer to a controller that may be gone by then.
    AccountManager::instance->setDataChoiceView([](const nlohmann::json& data) {
        showSides(data);
        menuSound::touch();
        if (AccountGUI::instance)
            AccountGUI::instance->showOptionBox();
        else if (instance)
            instance->node().setActive(true);
    });
}

void AccountRestoreUI::ClickUseServer() {
    node().setActive(false);
    menuSound::touch();
    if (AccountManager::instance) {
        // Comes before the refreshes below, so that they draw the restored values and not the
        // device's old ones.
        AccountManager::instance->restoreUserData();
        AccountManager::instance->updateUIUsername();  // the experience is the server's now
    }
    if (TitleCanvasHandler::instance) {
        TitleCanvasHandler::instance->updateUIRuby();
        TitleCanvasHandler::instance->updateUIScoreLevel();
    }
    if (AccountGUI::instance) {
        AccountGUI::instance->showAccountInfoBox();
        AccountGUI::instance->reloadAvatar();
    }
}

void AccountRestoreUI::ClickUserLocal() {
    node().setActive(false);
    menuSound::touch();
    // Cleared before the save, because nothing is saved while a choice is pending.
    AccountManager::choicePending(false);
    if (AccountManager::instance) AccountManager::instance->saveDataToServer(false);
}

}  // namespace tw
