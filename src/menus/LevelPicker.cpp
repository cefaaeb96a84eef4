/*
 * Shows the reached levels of one mode page by page and starts the one clicked. open() fixes the
 * mode and the highest level, then _showPage() fills the slots; the page buttons call it again
 * with a neighbouring page. ClickSlot() turns a slot index back into a level with the same formula
 * that labelled it, so the two must change together.
 */
#include "menus/LevelPicker.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "menus/MenuSounds.h"
#include "menus/TitleCanvasHandler.h"
#include "state/Config.h"

namespace tw {
namespace {

constexpr std::array<const char*, 3> kModeKeys{"classic", "comfortable", "challenges"};
constexpr Color kDefaultCurrentColor{255, 202, 40, 255};

}  // namespace

TW_REGISTER_CONTROLLER(LevelPicker);

// Rounds up: 41 levels at 20 per page give (41 + 19) / 20 = 3 pages. With no slots it still
// returns 1, which keeps the clamp range in _showPage() valid.
int LevelPicker::pageCount(int maxLevel, int perPage) {
    if (perPage <= 0) return 1;
    return std::max(1, (std::max(1, maxLevel) + perPage - 1) / perPage);
}

// Pages count from 0: with 20 per page, level 20 gives 19 / 20 = 0 and level 21 gives 20 / 20 = 1.
int LevelPicker::pageOf(int level, int perPage) {
    if (perPage <= 0) return 0;
    return (std::max(1, level) - 1) / perPage;
}

void LevelPicker::awake() {
    int count = 20;
    const auto& p = props();
    if (p.is_object() && p.contains("slots") && p["slots"].is_number_integer()) count = p["slots"].get<int>();
    // A name that is not found is skipped and later slots move up, so a button's argument matches
    // its index here only while the names run without gaps.
    for (int i = 0; i < count; ++i)
        if (Node* slot = scene().find("levelSlot" + std::to_string(i))) _slots.push_back(slot);
    // Taken before _showPage() recolours any slot, so it is the scene's own colour.
    if (!_slots.empty()) _slotColor = _slots.front()->color();
    _currentColor = kDefaultCurrentColor;
    if (p.is_object() && p.contains("currentColor") && p["currentColor"].is_string())
        _currentColor = parseColor(p["currentColor"].get<std::string>()).value_or(kDefaultCurrentColor);
    _title = scene().find("levelPickerTitle");
    _pageText = scene().find("levelPickerPage");
    _prev = scene().find("levelPickerPrev");
    _next = scene().find("levelPickerNext");
    auto& s = scene();
    s.bindHandler("LevelPicker.open", [this](const ClickEvent& e) { open(e.intArg(0)); });
    s.bindHandler("LevelPicker.ClickSlot", [this](const ClickEvent& e) { ClickSlot(e.intArg(0)); });
    s.bindHandler("LevelPicker.ClickPrevPage", [this](const ClickEvent&) { ClickPrevPage(); });
    s.bindHandler("LevelPicker.ClickNextPage", [this](const ClickEvent&) { ClickNextPage(); });
    s.bindHandler("LevelPicker.ClickClose", [this](const ClickEvent&) { ClickClose(); });
}

void LevelPicker::open(int mode) {
    _mode = mode;
    // Levels reached so far: the stored counter is the level played next.
    _maxLevel = std::max(1, Config::getLevelByGameMode(mode, Config::gameDifficulty));
    if (_title) {
        // The clamp only protects the array index; _mode keeps the value as passed.
        const char* modeKey = kModeKeys[static_cast<size_t>(std::clamp(mode, 0, 2))];
        _title->setText(Lang::text(modeKey) + "  ·  " +
                        Lang::text(Config::difficultyKey(Config::gameDifficulty)));
    }
    _showPage(pageOf(_maxLevel, static_cast<int>(_slots.size())));
    node().setActive(true);
    menuSound::touch();
}

void LevelPicker::_showPage(int page) {
    const int perPage = static_cast<int>(_slots.size());
    const int pages = pageCount(_maxLevel, perPage);
    // Lets the page buttons pass _page - 1 or _page + 1 unchecked.
    _page = std::clamp(page, 0, pages - 1);
    for (int i = 0; i < perPage; ++i) {
        Node* slot = _slots[static_cast<size_t>(i)];
        // On page 2 with 20 slots, slot 4 is level 2 * 20 + 4 + 1 = 45.
        const int level = _page * perPage + i + 1;
        slot->setActive(level <= _maxLevel);
        slot->setText(std::to_string(level));
        slot->setColor(level == _maxLevel ? _currentColor : _slotColor);
    }
    if (_pageText) _pageText->setText(std::to_string(_page + 1) + "/" + std::to_string(pages));
    if (_prev) _prev->setInteractable(_page > 0);
    if (_next) _next->setInteractable(_page + 1 < pages);
}

void LevelPicker::ClickSlot(int slot) {
    const int level = _page * static_cast<int>(_slots.size()) + slot + 1;
    if (slot < 0 || level > _maxLevel) return;
    // The level is stored under the chosen mode's prefix, so the mode goes first.
    Config::setGameMode(_mode);
    if (TitleCanvasHandler* title = TitleCanvasHandler::instance) {
        // ClickStart() sets the mode again, plays the touch sound and loads "Main"; the other
        // branch does this itself when there is no title controller.
        title->ClickChooseLevel(level);
        title->ClickStart(_mode);
    } else {
        Config::setCurrentLevel(level);
        menuSound::touch();
        engine().loadScene("Main");
    }
}

void LevelPicker::ClickPrevPage() {
    _showPage(_page - 1);
    menuSound::touch();
}

void LevelPicker::ClickNextPage() {
    _showPage(_page + 1);
    menuSound::touch();
}

void LevelPicker::ClickClose() {
    node().setActive(false);
    menuSound::touch();
}

}  // namespace tw
