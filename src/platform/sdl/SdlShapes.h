#pragma once
#include <SDL.h>

#include <string>
#include <unordered_map>

#include "engine/Math.h"

namespace tw {

// Rounded and bordered rectangles as textures drawn once on the CPU with smooth edges, then
// copied: the software renderer blits far faster than it fills triangles, and the corners get
// anti-aliasing the geometry path lacks.
class SdlShapes {
public:
    explicit SdlShapes(SDL_Renderer* renderer) : _renderer(renderer) {}
    ~SdlShapes();
    SdlShapes(const SdlShapes&) = delete;
    SdlShapes& operator=(const SdlShapes&) = delete;

    // nullptr when the shape is too large to keep (the caller falls back to geometry).
    SDL_Texture* get(int w, int h, float radius, Color fill, Color border, float borderWidth);
    void endFrame();

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* _renderer;
    std::unordered_map<std::string, Entry> _cache;
    uint64_t _frame = 0;
};

}  // namespace tw
