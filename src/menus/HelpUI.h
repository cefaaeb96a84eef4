#pragma once
#include <array>

#include "engine/Controller.h"
#include "engine/Node.h"

namespace tw {

// The help panel: three pages, shown one at a time. The page seen last stays for the next
// opening within the same visit of the title. Sits on the help panel object; pages are its
// objects "helpPage0" … "helpPage2" (or the names in props "helpPanels").
// An optional label "helpPageText" shows "2/3". Binds "HelpUI.clickNextInstruction" and
// "HelpUI.clickClose".
class HelpUI : public Controller {
public:
    static constexpr int kPages = 3;

    void awake() override;

    void showHelp(int panelID);
    void clickNextInstruction();
    void clickClose();

    std::array<Node*, kPages> helpPanels{};
    int _currentHelp = 0;

private:
    Node* _pageText = nullptr;  // "2/3", when the panel has one
};

}  // namespace tw
