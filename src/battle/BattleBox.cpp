/*
 * Fills one row of the battle history from the entry that boxIndex selects. awake reads the props,
 * finds the row's parts and binds the click; start then fetches the entry and writes it into those
 * parts, so the props must be read first. A row without an entry switches itself off, and a part
 * the scene lacks is skipped. A tap only plays a sound and a short squeeze of the avatar.
 */
#include "battle/BattleBox.h"

#include <cctype>

#include "account/AvatarLoader.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "menus/MenuSounds.h"

namespace tw {

TW_REGISTER_CONTROLLER(BattleBox);

namespace {

// An explicit name in the props wins; otherwise the node's own name gets the suffix, so a row
// named "Row3" looks for "Row3Avatar". The result is null when the scene has no such node.
Node* boxPart(const Controller& c, const char* prop, const char* suffix) {
    const nlohmann::json& p = c.props();
    std::string name = p.is_object() ? p.value(prop, std::string()) : std::string();
    if (name.empty()) name = c.node().name() + suffix;
    return c.scene().find(name);
}

Color colorProp(const Controller& c, const char* prop, Color def) {
    const nlohmann::json& p = c.props();
    // The order of the tests matters: indexing a const JSON object by a key it lacks is undefined,
    // so contains must come first. Text that does not parse as a colour also falls back to def.
    if (!p.is_object() || !p.contains(prop) || !p[prop].is_string()) return def;
    return parseColor(p[prop].get<std::string>()).value_or(def);
}

}  // namespace

std::string BattleBox::builtInAvatar(const std::string& avatarUrl) {
    // One or two digits name a built-in picture; anything else (an address included) is
    // another player's claim that this row does not fetch.
    if (avatarUrl.empty() || avatarUrl.size() > 2) return "0";
    // "7" and "12" pass, while "1a" becomes "0". The cast is needed because isdigit is undefined
    // for negative char values.
    for (char ch : avatarUrl)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return "0";
    return avatarUrl;
}

void BattleBox::awake() {
    const nlohmann::json& p = props();
    if (p.is_object() && p.contains("boxIndex") && p["boxIndex"].is_number_integer())
        boxIndex = p["boxIndex"].get<int>();
    winColor = colorProp(*this, "winColor", winColor);
    loseColor = colorProp(*this, "loseColor", loseColor);
    opponentAvatar = boxPart(*this, "opponentAvatar", "Avatar");
    opponentUsernameTxt = boxPart(*this, "opponentUsernameTxt", "Name");
    battleStatusTxt = boxPart(*this, "battleStatusTxt", "Status");
    cupsTxt = boxPart(*this, "cupsTxt", "Cups");
    // Every row binds the same name; the press finds its own row through the sender.
    scene().bindHandler("BattleBox.ClickMe", [](const ClickEvent& e) {
        if (!e.sender) return;
        if (BattleBox* box = e.sender->controller<BattleBox>()) box->ClickMe();
    });
}

void BattleBox::start() {
    _battleItem = BattleList::getBattle(boxIndex);
    if (!_battleItem) {
        // The parts keep whatever the scene gave them, which does not matter once the row is
        // hidden.
        node().setActive(false);
        return;
    }
    const BattleItem& b = *_battleItem;
    if (opponentAvatar)
        if (AvatarLoader* loader = opponentAvatar->controller<AvatarLoader>())
            loader->setAvatarURL(builtInAvatar(b.avatar_url), false);
    // Another player's name: drawn as it is, never read as markup.
    if (opponentUsernameTxt) opponentUsernameTxt->setPlainText(b.username);
    const Color c = b.isWin ? winColor : loseColor;
    if (battleStatusTxt) {
        battleStatusTxt->setText(Lang::text(b.isWin ? "you_won" : "you_lost"));
        battleStatusTxt->setTextColor(c);
    }
    if (cupsTxt) {
        // Only a win needs its sign added: 30 shows as "+30", while a negative count such as -10
        // brings its own minus.
        cupsTxt->setText(b.isWin ? "+" + std::to_string(b.rewardCups) : std::to_string(b.rewardCups));
        cupsTxt->setTextColor(c);
    }
}

void BattleBox::ClickMe() {
    menuSound::touch();
    Node* avatar = opponentAvatar;
    if (!avatar) return;
    avatar->tweenScale({1, 1}, {kPressedScale, kPressedScale}, kShrinkSeconds);
    // The delayed step keeps the id and not the pointer, since the avatar may be gone when the
    // timer fires; the lookup then finds nothing and the step is skipped. kGrowDelay equals
    // kShrinkSeconds, so growing starts as shrinking ends.
    const NodeId id = avatar->id();
    invoke(kGrowDelay, [this, id] {
        if (Node* a = scene().findById(id)) a->tweenScale({kPressedScale, kPressedScale}, {1, 1}, kGrowSeconds);
    });
}

}  // namespace tw
