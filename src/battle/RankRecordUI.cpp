/*
 * Fills one ranking row with a player's rank, name, cups and avatar. awake() must run before
 * setInfo(), as it finds the parts and saves the name colour. The avatar waits until the row has
 * both its data and its start, whichever comes last.
 */
#include "battle/RankRecordUI.h"

#include <spdlog/spdlog.h>

#include "account/AccountManager.h"
#include "account/AvatarLoader.h"
#include "account/wire/TextChecks.h"
#include "engine/RichText.h"
#include "engine/Scene.h"

namespace tw {

TW_REGISTER_CONTROLLER(RankRecordUI);

namespace {

// The prop overrides the whole name, not just the suffix. The search covers this row's node, and a
// missing part is logged and left null.
Node* rowPart(const Controller& c, const char* prop, const char* suffix) {
    std::string name = c.node().name() + suffix;
    if (c.props().is_object() && c.props().contains(prop) && c.props()[prop].is_string())
        name = c.props()[prop].get<std::string>();
    Node* n = c.node().find(name);
    if (!n) spdlog::warn("rank row '{}': no part '{}'", c.node().name(), name);
    return n;
}

}  // namespace

void RankRecordUI::awake() {
    rankTxt = rowPart(*this, "rankTxt", "Rank");
    usernameTxt = rowPart(*this, "usernameTxt", "Name");
    cupsTxt = rowPart(*this, "cupsTxt", "Cups");
    if (Node* a = rowPart(*this, "avatar", "Avatar")) avatar = a->controller<AvatarLoader>();
    if (props().is_object() && props().contains("topColor") && props()["topColor"].is_string())
        if (auto c = parseColor(props()["topColor"].get<std::string>())) topColor = *c;
    if (usernameTxt) {
        // Saved before setInfo() can recolour the text, so a row reused for a lower place gets its
        // scene colour back.
        _sceneNameColor = usernameTxt->textLook().color;
        // The own row's mark is markup; the name itself is escaped.
        usernameTxt->setRichText(true);
    }
}

void RankRecordUI::start() {
    // Covers a setInfo() that came before the start; a later one loads the avatar itself.
    if (_hasInfo) _loadAvatar();
}

void RankRecordUI::setInfo(int _rank, const std::string& _avatar_url, const std::string& _username, int _cups,
                           const std::string& _user_id) {
    _my_user_id = _user_id;
    _my_avatar_url = _avatar_url;
    if (rankTxt) rankTxt->setText(_rank == 0 ? "#1" : std::to_string(_rank));
    if (usernameTxt) {
        // Escaped before the mark is appended, so markup in a name shows as plain characters while
        // the mark keeps its colour.
        std::string text = escapeRichText(_username);
        // An empty id is nobody's, also while logged out (the own id then reads "").
        const std::string own = AccountManager::instance ? AccountManager::instance->getUserID() : "";
        if (!_user_id.empty() && _user_id == own) text += kYouMark;
        usernameTxt->setText(text);
        // Rank 0, shown as "#1", also falls under this test and gets the top colour.
        usernameTxt->setTextColor(_rank <= 3 ? topColor : _sceneNameColor);
    }
    if (cupsTxt) cupsTxt->setText(std::to_string(_cups));
    node().setActive(true);
    _hasInfo = true;
    if (started()) _loadAvatar();
}

void RankRecordUI::_loadAvatar() {
    if (!avatar) return;
    // Other players show built-in pictures only: an address from the list is never fetched.
    const std::string value = wire::isBuiltInAvatar(_my_avatar_url) ? _my_avatar_url : "0";
    avatar->setAvatarURL(value, false);
}

}  // namespace tw
