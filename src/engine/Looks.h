#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace tw {

enum class NodeKind { Empty, Panel, Label, Button, Toggle, Image, Bar, Input, Sprite, Line, Audio };
// World nodes stand in the world under the camera; UI nodes are laid out on the canvas.
enum class Space { World, UI };

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// Picture or solid shape: images, panels, buttons, bars, sprites. A picture is a resource
// path ("pics/animal2/5"); with no picture (or a missing one) the colour fills the shape,
// rounded by radius (UI: reference pixels; world: world units).
struct ImageLook {
    std::string sprite;
    Color color = Color::white();
    float radius = 0;
    bool preserveAspect = true;  // the picture keeps its aspect inside the rect
    Color border = Color::clear();
    float borderWidth = 0;
    bool hasFill = true;  // false: the node draws no background of its own
};

// Text of labels, buttons and inputs. Rich text: <color=#RRGGBBAA>…</color> may nest.
struct TextLook {
    std::string text;
    float fontSize = 24;    // reference pixels (UI) or world units (world labels)
    float minFontSize = 0;  // > 0: shrinks down to this size so the text fits its rect
    Color color = Color::black();
    HAlign hAlign = HAlign::Center;
    VAlign vAlign = VAlign::Middle;
    bool wrap = true;
    bool bold = false;
    bool richText = true;
};

// Polyline in world coordinates (the line objects of the board).
struct LineShape {
    std::vector<Vec2> points;
    float width = 0.08f;  // world units
    Color color = Color::white();
};

// Clip of an audio source: a sound slot or track name ("touch", "bgSounds/0").
struct AudioLook {
    std::string clip;
    float volume = 1;
    bool loop = false;
};

}  // namespace tw
