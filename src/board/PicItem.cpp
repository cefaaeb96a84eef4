/*
 * Keeps a tile's kind, cell, position and visual flags, and mirrors changes to its look when it
 * has one. Model fields change at once, even when the picture follows later through the host's
 * timer.
 */
#include "board/PicItem.h"

#include <fmt/format.h>

#include "board/BoardHost.h"

namespace tw {

PicItem::PicItem(BoardHost& host, std::unique_ptr<PicItemLook> look, WorldPoint position)
    : _host(host), _look(std::move(look)), _position(position) {}

void PicItem::moveTo(WorldPoint pos, float width, float height) {
    _position = pos;
    if (_look) _look->place(pos, width, height);
}

std::string PicItem::picturePath(const std::string& collection, int kind) {
    // Collection "animal2" and kind 5 give "pics/animal2/5".
    return fmt::format("pics/{}/{}", collection, kind);
}

void PicItem::loadPic(int pIndex, int newX, int newY) {
    _picIndex = pIndex;
    _x = newX;
    _y = newY;
    _reloadPic();
}

void PicItem::loadPicDelay(int pIndex, int newX, int newY, float t) {
    _x = newX;
    _y = newY;
    _picIndex = pIndex;
    std::weak_ptr<char> alive = _alive;
    // The kind is not captured: if loadPic sets another one before the timer fires, the delayed
    // reload shows that newer kind.
    _host.after(t, [this, alive] {
        if (!alive.expired()) _reloadPic();
    });
}

void PicItem::_reloadPic() {
    if (_look) _look->showPicture(picturePath(_host.getCurrentCollection(), _picIndex));
}

void PicItem::setSelected() {
    _selectedLook = true;
    if (_look) _look->playAnimation("PicSelected");
}

void PicItem::setNoSelected() {
    _selectedLook = false;
    if (_look) _look->playAnimation("PicIdle");
}

void PicItem::setVisible(bool visible) {
    _visible = visible;
    if (_look) _look->setVisible(visible);
}

}  // namespace tw
