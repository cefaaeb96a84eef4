/*
 * Runs a small matching game and exposes it to the driver. Setup binds the pause buttons, creates
 * the tiles and starts the counter, then registers a cell locator for taps and a state provider.
 * Each frame, update turns back presses and pointer hits into panel changes, selections and
 * matches. The driver callbacks reach the current game through the shared live pointer.
 */
#include "DriveProbe.h"

#include "engine/Driver.h"

namespace tw {

DriveProbe* DriveProbe::live = nullptr;

void DriveProbe::awake() {
    live = this;
    scene().bindHandler("ClickPause", [this](const ClickEvent&) {
        scene().find("pausePanel")->setActive(true);
        engine().setTimeScale(0);
    });
    scene().bindHandler("ClickContinue", [this](const ClickEvent&) {
        scene().find("pausePanel")->setActive(false);
        engine().setTimeScale(1);
    });
    // Three tiles in a row: kinds 1, 2, 1 (cells (0,0), (0,1), (0,2)).
    for (int c = 0; c < 3; ++c) {
        Node* t = scene().instantiate("Tile", cellPos(0, c), scene().find("tiles"));
        t->setSprite("pics/animal2/" + std::to_string(c == 1 ? 2 : 1));
        tiles.push_back(t);
        kinds.push_back(c == 1 ? 2 : 1);
    }
    invokeRepeating(1, 1, [this] {
        ++ticks;
        scene().find("counter")->setText(std::to_string(ticks));
    });
    // The callbacks use live rather than this because they are registered statically and may be
    // called after this object is gone. A hidden tile has no position, so a matched cell cannot be
    // tapped again.
    Driver::setCellLocator([](int row, int col) -> std::optional<Vec2> {
        if (!live || row != 0 || col < 0 || col >= 3 || !live->tiles[col]->isVisible()) return std::nullopt;
        return live->cellPos(row, col);
    });
    Driver::addStateProvider("probe", [] {
        if (!live) return nlohmann::json();
        return nlohmann::json{
            {"ticks", live->ticks}, {"selected", live->selected}, {"removed", live->removed}};
    });
}

void DriveProbe::onDestroy() {
    // A newer probe may already have put itself in live, and its pointer must stay.
    if (live == this) live = nullptr;
}

void DriveProbe::update(float) {
    Input& in = engine().input();
    if (in.backPressed()) {
        Node* p = scene().find("pausePanel");
        p->setActive(!p->activeSelf());
    }
    if (!in.pointerWentDown()) return;
    Vec2 w = engine().camera().screenToWorld(in.pointerScreen());
    Node* hit = scene().hitTest(w, "picitem");
    if (!hit) return;
    int idx = int(std::find(tiles.begin(), tiles.end(), hit) - tiles.begin());
    if (selected < 0) {
        selected = idx;
        hit->playState("PicSelected");
        scene().find("sfxTouch")->play();
        return;
    }
    // A second tap on the selected tile keeps it selected.
    if (selected == idx) return;
    Node* a = tiles[selected];
    a->playState("PicIdle");
    if (kinds[selected] == kinds[idx]) {
        Node* line = scene().find("line0");
        line->setLinePoints({a->worldPosition(), hit->worldPosition()});
        line->setActive(true);
        invoke(0.5f, [line] { line->setActive(false); });
        a->setActive(false);
        hit->setActive(false);
        removed += 2;
        scene().find("sfxMatch")->play();
    }
    // Any other second tile ends the selection, whether the kinds matched or not.
    selected = -1;
}

}  // namespace tw
