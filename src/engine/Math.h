#pragma once
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tw {

// A 2-D point or vector. World space: y up, in world units. Screen space: y down, in pixels.
struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
};

// v turned counter-clockwise by the angle (degrees).
inline Vec2 rotate(Vec2 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * 3.14159265f / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// The engine's positions are 2-D; this alias marks places where the game speaks of a 3-D point
// whose depth is always 0.
using Vec3 = Vec2;

// Axis-aligned rectangle: (x, y) is the corner with the smallest coordinates.
struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
    constexpr Vec2 center() const { return {x + w / 2, y + h / 2}; }
    constexpr bool operator==(const Rect&) const = default;
};

// Straight RGBA colour, 0..255 per channel.
struct Color {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {255, 255, 255, 255}; }
    static constexpr Color black() { return {0, 0, 0, 255}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    // Channel-wise product (tinting).
    constexpr Color operator*(Color o) const {
        return {uint8_t(r * o.r / 255), uint8_t(g * o.g / 255), uint8_t(b * o.b / 255),
                uint8_t(a * o.a / 255)};
    }
    constexpr Color withAlpha(float f) const {
        float v = a * f;
        return {r, g, b, uint8_t(v < 0 ? 0 : v > 255 ? 255 : v)};
    }
};

// Parses "#RRGGBB" or "#RRGGBBAA"; nothing on any other text.
std::optional<Color> parseColor(std::string_view text);
// "#RRGGBBAA" in upper-case hex.
std::string formatColor(Color c);

}  // namespace tw
