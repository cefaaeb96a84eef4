/*
 * Shows the ruby total and a status line that the task boxes rewrite through the shared instance
 * after paying. Start fills both texts, and closing hides the panel and refreshes the rubies
 * panel.
 */
#include "rewards/FreeRubyPanelHandler.h"

#include "engine/Engine.h"
#include "lang/Lang.h"
#include "rewards/PanelParts.h"
#include "rewards/RubiesPanel.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(FreeRubyPanelHandler);

void FreeRubyPanelHandler::awake() {
    infoRubyTxt = findPanelPart(*this, "infoRubyTxt", "freeRubyInfoRubyTxt");
    infoStatusTxt = findPanelPart(*this, "infoStatusTxt", "freeRubyInfoStatusTxt");
    rateUsObject = findPanelPart(*this, "rateUsObject", "freeRubyRateUs");
    scene().bindHandler("ClickCloseFreeRubyPanel", [this](const ClickEvent&) { ClickCloseMe(); });
}

void FreeRubyPanelHandler::start() {
    updateUIRuby();
    updateStatusInfo(Lang::text("welcome_to_our_free_place"));
    // With a play count of 0, 1 or 2 the rating task is hidden; from 3 on it keeps the state the
    // scene gave it.
    if (rateUsObject && Config::getNumOfPlay() < 3) rateUsObject->setActive(false);
}

void FreeRubyPanelHandler::updateUIRuby() {
    if (infoRubyTxt) infoRubyTxt->setText(std::to_string(Config::getRuby()));
}

void FreeRubyPanelHandler::updateStatusInfo(const std::string& t) {
    if (infoStatusTxt) infoStatusTxt->setText(t);
}

void FreeRubyPanelHandler::ClickCloseMe() {
    node().setActive(false);
    // The rubies panel may still show the total from before a task paid.
    if (RubiesPanel::instance) RubiesPanel::instance->updateRubyGUI();
}

bool FreeRubyPanelHandler::isOpen() { return instance && instance->node().isVisible(); }

}  // namespace tw
