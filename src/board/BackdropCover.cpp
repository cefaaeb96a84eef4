#include "board/BackdropCover.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace tw {

TW_REGISTER_CONTROLLER(BackdropCover);

void BackdropCover::start() {
    _fit();
}

void BackdropCover::update(float) { _fit(); }

void BackdropCover::_fit() {
    const Camera& cam = scene().camera();
    const Vec2 size = node().size();
    if (size.x <= 0 || size.y <= 0) return;
    // Exactly the view, each side on its own: the picture is drawn for the size it is shown
    // at, so nothing is stretched, and no texture is made for parts past the screen's edges
    // (a wide picture covering a tall phone evenly was five screens of pixels).
    const Vec2 want{cam.viewWidth() / size.x, cam.viewHeight() / size.y};
    // Only a change marks the screen for redraw.
    if (node().scale().x != want.x || node().scale().y != want.y) node().setScale(want);
    const Vec2 c = cam.center();
    if (node().position().x != c.x || node().position().y != c.y) node().setPosition(c);
}

}  // namespace tw
