/*
 * Scales and centres the picture again on each update, so that it follows camera and window
 * changes.
 */
#include "board/BackdropCover.h"

#include <algorithm>

#include "engine/Node.h"
#include "engine/Scene.h"

namespace tw {

TW_REGISTER_CONTROLLER(BackdropCover);

void BackdropCover::start() {
    // Taken before the first fit, which overwrites the node's scale. Later fits start from this
    // value, so the picture can also shrink back.
    _baseScale = node().scale();
    _fit();
}

void BackdropCover::update(float) { _fit(); }

void BackdropCover::_fit() {
    const Camera& cam = scene().camera();
    const Vec2 size = node().size();
    // Sizes and scales of zero or less would break the divisions below.
    if (size.x <= 0 || size.y <= 0 || _baseScale.x <= 0 || _baseScale.y <= 0) return;
    // The larger ratio wins, and never less than 1. A 10 x 6 picture in a 6 x 12 view has ratios
    // 0.6 and 2, so it grows to 20 x 12.
    const float k = std::max(1.0f, std::max(cam.viewWidth() / (size.x * _baseScale.x),
                                            cam.viewHeight() / (size.y * _baseScale.y)));
    const Vec2 want{_baseScale.x * k, _baseScale.y * k};
    // Only a change marks the screen for redraw.
    if (node().scale().x != want.x || node().scale().y != want.y) node().setScale(want);
    const Vec2 c = cam.center();
    if (node().position().x != c.x || node().position().y != c.y) node().setPosition(c);
}

}  // namespace tw
