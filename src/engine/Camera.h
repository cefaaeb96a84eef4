#pragma once
#include "engine/Math.h"

namespace tw {

// The main camera: an orthographic view of the world (y up) onto the screen (pixels, y down).
// The visible world height is fixed and the visible width follows the screen aspect, except
// that a screen narrower than the minimum width shows more height instead (letterboxed).
class Camera {
public:
    Vec2 center() const { return _center; }
    void setCenter(Vec2 c) { _center = c; }
    // World units from bottom to top edge: the set height, or more where the minimum width asks.
    float viewHeight() const {
        return _minViewWidth > 0 && _viewHeight * aspect() < _minViewWidth ? _minViewWidth / aspect()
                                                                           : _viewHeight;
    }
    void setViewHeight(float h) { _viewHeight = h > 0 ? h : 1; }
    float minViewWidth() const { return _minViewWidth; }
    void setMinViewWidth(float w) { _minViewWidth = w > 0 ? w : 0; }
    Color background() const { return _background; }
    void setBackground(Color c) { _background = c; }

    void setScreenSize(int w, int h) {
        _w = w > 0 ? w : 1;
        _h = h > 0 ? h : 1;
    }
    int screenWidth() const { return _w; }
    int screenHeight() const { return _h; }
    float aspect() const { return float(_w) / float(_h); }  // width ÷ height
    float pixelsPerUnit() const { return _h / viewHeight(); }
    float viewWidth() const { return viewHeight() * aspect(); }

    Vec2 screenToWorld(Vec2 px) const {
        float ppu = pixelsPerUnit();
        return {_center.x + (px.x - _w * 0.5f) / ppu, _center.y - (px.y - _h * 0.5f) / ppu};
    }
    Vec2 worldToScreen(Vec2 w) const {
        float ppu = pixelsPerUnit();
        return {_w * 0.5f + (w.x - _center.x) * ppu, _h * 0.5f - (w.y - _center.y) * ppu};
    }

private:
    Vec2 _center{0, 0};
    float _viewHeight = 10;
    float _minViewWidth = 0;
    Color _background{32, 36, 48, 255};
    int _w = 1280, _h = 720;
};

}  // namespace tw
