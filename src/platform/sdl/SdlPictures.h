#pragma once
#include <SDL.h>

#include <string>
#include <unordered_map>

namespace tw {

class ResourceLibrary;

// Picture resources as SDL textures, made by the library at the size they are drawn (it scales
// down on the CPU by averaging, which looks far better for small tiles than the renderer's
// scaling, and a 1:1 copy is the cheapest draw there is). Sizes above 512 px, and pictures
// asked at many sizes (a pulsing tile), use size classes instead. With enlargeBackgrounds
// (a GPU renderer), backgrounds are made no larger than their finest detail and enlarged
// when drawn: a screen-sized one at a phone's pixel ratio is ~12 MB and a tenth of a second.
class SdlPictures {
public:
    SdlPictures(SDL_Renderer* renderer, ResourceLibrary& library, bool enlargeBackgrounds = false)
        : _renderer(renderer), _library(library), _enlargeBackgrounds(enlargeBackgrounds) {}
    ~SdlPictures();
    SdlPictures(const SdlPictures&) = delete;
    SdlPictures& operator=(const SdlPictures&) = delete;

    // A texture of the picture for a destination of w × h pixels; nullptr when missing.
    // texW/texH: the texture's size (its aspect); opaque: no pixel is see-through.
    SDL_Texture* get(const std::string& path, int w, int h, int& texW, int& texH, bool& opaque);
    void endFrame();
    size_t count() const { return _cache.size(); }

    // The size class a side of n pixels is drawn from.
    static int sizeClass(int n);

private:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        bool opaque = false;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* _renderer;
    ResourceLibrary& _library;
    bool _enlargeBackgrounds;
    std::unordered_map<std::string, Entry> _cache;
    std::unordered_map<std::string, int> _sizesOf;  // picture path → sizes cached
    uint64_t _frame = 0;
};

}  // namespace tw
