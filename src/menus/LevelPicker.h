#pragma once
#include <vector>

#include "engine/Node.h"
#include "engine/SingleInstance.h"

namespace tw {

// The level picker of the title (LevelPicker::instance): for one mode at the current
// difficulty it shows the levels reached so far, 1 … the current level, as pages of buttons.
// Choosing one stores it as the level to play and starts the mode. Sits on the panel object;
// its slots are the buttons "levelSlot0" … (props "slots": how many, default 20;
// "currentColor": the colour of the level played next).
// Binds "LevelPicker.open" (args [mode]), "LevelPicker.ClickSlot" (args [slot]),
// "LevelPicker.ClickPrevPage", "LevelPicker.ClickNextPage" and "LevelPicker.ClickClose".
class LevelPicker : public SingleInstance<LevelPicker> {
public:
    void awake() override;

    void open(int mode);
    void ClickSlot(int slot);
    void ClickPrevPage();
    void ClickNextPage();
    void ClickClose();

    // Pages of `perPage` levels for levels 1 … maxLevel (at least one page).
    static int pageCount(int maxLevel, int perPage);
    // The page that holds a level.
    static int pageOf(int level, int perPage);

    int mode() const { return _mode; }
    int page() const { return _page; }
    int maxLevel() const { return _maxLevel; }

private:
    void _showPage(int page);

    std::vector<Node*> _slots;
    Node* _title = nullptr;
    Node* _pageText = nullptr;
    Node* _prev = nullptr;
    Node* _next = nullptr;
    Color _slotColor, _currentColor;  // the level played next stands out
    int _mode = 0, _page = 0, _maxLevel = 1;
};

}  // namespace tw
