#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Looks.h"
#include "engine/Math.h"
#include "engine/RichText.h"

namespace tw {

// What one frame shows, in screen pixels and drawing order. The engine builds it from the
// scene only when something changed; a backend turns it into pixels.
struct DrawCmd {
    enum class Type { Shape, Picture, Text, Line };
    Type type = Type::Shape;
    uint64_t nodeId = 0;
    Rect rect;           // screen pixels
    float rotation = 0;  // degrees, counter-clockwise, around the rect centre
    Color color;         // Shape/Line: fill colour; Picture: tint (alpha included)
    float radius = 0;    // Shape: corner radius in pixels
    Color border = Color::clear();
    float borderWidth = 0;
    std::string sprite;  // Picture: resource path
    bool preserveAspect = true;
    // Text
    std::vector<TextSpan> spans;
    float fontPx = 0, minFontPx = 0;
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = true, bold = false;
    // A line too wide for its rect even at the smallest size: false cuts its end off with an
    // ellipsis (a name); true shows its end, where the caret is (a text input).
    bool keepEnd = false;
    // Line
    std::vector<Vec2> points;
    float lineWidth = 0;
};

struct DrawList {
    int width = 0, height = 0;
    Color clear;
    std::vector<DrawCmd> cmds;
};

// A backend's drawing side. render() shows the list (and presents it in a window).
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void render(const DrawList& list) = 0;
    // Draws `list` off screen and writes a PNG; false with a reason when it cannot.
    virtual bool screenshot(const DrawList& list, const std::string& path, std::string& error) = 0;
    // Whether a picture resource exists (missing pictures are simply not drawn).
    virtual bool hasPicture(const std::string& path) = 0;
};

// The headless backend's renderer: draws nothing.
class NullRenderer : public Renderer {
public:
    void render(const DrawList&) override { ++frames; }
    bool screenshot(const DrawList&, const std::string&, std::string& error) override {
        error = "no renderer in this backend";
        return false;
    }
    bool hasPicture(const std::string&) override { return true; }
    uint64_t frames = 0;
};

}  // namespace tw
