/*
 * Shows the price of the repeated save-me offer. awake() finds the text node, and each onEnable()
 * asks GameManager for the current offer index and writes the resulting price. Without the node or
 * the manager the text stays as it is.
 */
#include "play/SaveMeForeverUI.h"

#include "board/rules/LevelEndRules.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "play/GameManager.h"

namespace tw {

TW_REGISTER_CONTROLLER(SaveMeForeverUI);

void SaveMeForeverUI::awake() {
    auto it = props().find("rubiesTxt");
    rubiesTxt = scene().find(it != props().end() && it->is_string() ? it->get<std::string>()
                                                                    : std::string("saveMeForeverRubiesTxt"));
}

// Each offer costs more than the one before.
void SaveMeForeverUI::onEnable() { updatePrice(); }

void SaveMeForeverUI::updatePrice() {
    if (!rubiesTxt || !GameManager::instance) return;
    rubiesTxt->setText(
        priceText(levelEnd::saveMeForeverPrice(GameManager::instance->getSaveMeForeverIndex())));
}

std::string SaveMeForeverUI::priceText(int rubies) {
    std::string format = Lang::text("x_rubies");
    const std::string number = std::to_string(rubies);
    // The 3 is the length of "{0}": for 20, "{0} rubies" becomes "20 rubies". A text without the
    // placeholder gets the number and a space in front.
    if (auto at = format.find("{0}"); at != std::string::npos) return format.replace(at, 3, number);
    return number + " " + format;
}

}  // namespace tw
