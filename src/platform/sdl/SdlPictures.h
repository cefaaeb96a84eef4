#pragma once
#include <SDL.h>

#include <string>
#include <unordered_map>

namespace tw {

class ResourceLibrary;

// Picture resources as SDL textures. A picture is asked from the library once per size
// class (the library scales down on the CPU by averaging, which looks far better for small
// tiles than the renderer's scaling), so a board of 35 kinds costs 35 textures.
class SdlPictures {
public:
    SdlPictures(SDL_Renderer* renderer, ResourceLibrary& library) : _renderer(renderer), _library(library) {}
    ~SdlPictures();
    SdlPictures(const SdlPictures&) = delete;
    SdlPictures& operator=(const SdlPictures&) = delete;

    // A texture of the picture for a destination of w × h pixels; nullptr when missing.
    // texW/texH: the texture's size (its aspect).
    SDL_Texture* get(const std::string& path, int w, int h, int& texW, int& texH);
    void endFrame();
    size_t count() const { return _cache.size(); }

    // The size class a side of n pixels is drawn from.
    static int sizeClass(int n);

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* _renderer;
    ResourceLibrary& _library;
    std::unordered_map<std::string, Entry> _cache;
    uint64_t _frame = 0;
};

}  // namespace tw
