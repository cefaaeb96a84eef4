/*
 * Turns library pictures into SDL textures and caches them by path and size. get() settles the
 * size to make, then looks up the key and on a miss draws, converts and uploads the picture.
 * endFrame() has to be called once per frame: it advances the counter that get() stamps on entries
 * and destroys those long unused. The cache owns the textures, so callers should ask again each
 * frame rather than keep the pointer.
 */
#include "platform/sdl/SdlPictures.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/resources/ResourceLibrary.h"

namespace tw {

namespace {
constexpr uint64_t kPictureKeepFrames = 600;
}

SdlPictures::~SdlPictures() {
    for (auto& [k, e] : _cache)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

// Rounds up to the next class, then to multiples of 256 with a ceiling of 2048: 100 gives 112,
// 1100 gives 1280, 3000 gives 2048.
int SdlPictures::sizeClass(int n) {
    static const int classes[] = {16,  24,  32,  40,  48,  56,  64,  80,  96,  112,
                                  128, 160, 192, 256, 320, 384, 512, 768, 1024};
    for (int c : classes)
        if (n <= c) return c;
    return std::min(2048, (n + 255) / 256 * 256);
}

SDL_Texture* SdlPictures::get(const std::string& path, int w, int h, int& texW, int& texH, bool& opaque) {
    if (w <= 0 || h <= 0) return nullptr;
    // Backgrounds are made at the exact size they cover; other pictures are squares.
    bool background = path.rfind("bg/", 0) == 0;
    int side = std::max(w, h);
    // Scales both sides by the same factor to keep the aspect: 1440 x 2880 gets k = 0.25 and is
    // made at 360 x 720. The lower bound of 1 keeps a very thin picture from vanishing.
    if (background && _enlargeBackgrounds && side > ResourceLibrary::kBackgroundDetailSide) {
        const double k = double(ResourceLibrary::kBackgroundDetailSide) / side;
        w = std::max(1, int(std::lround(w * k)));
        h = std::max(1, int(std::lround(h * k)));
    }
    // The first seven sizes of a picture are made exactly; from then on a side of 100 is made at
    // 112, so a tile that changes size every frame reuses a few textures.
    if (!background && (side > 512 || _sizesOf[path] > 6)) side = sizeClass(side);
    std::string key = background ? path + "@" + std::to_string(w) + "x" + std::to_string(h)
                                 : path + "@" + std::to_string(side);
    auto it = _cache.find(key);
    if (it == _cache.end()) {
        Entry e;
        auto img = background ? _library.image(path, w, h) : _library.image(path, side);
        if (!background) ++_sizesOf[path];
        if (img && img->width > 0 && img->height > 0) {
            // ARGB8888: the software renderer's fast blitters (and most window surfaces) use it.
            e.texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                          img->width, img->height);
            if (e.texture) {
                e.opaque = true;
                for (size_t i = 3; i < img->rgba.size() && e.opaque; i += 4) e.opaque = img->rgba[i] == 255;
                // RGBA bytes to ARGB words in place: a screen-sized background is ~12 MB at a
                // phone's pixel ratio, and a second copy of it only raises the peak.
                if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
                    // A little-endian ARGB word lies in memory as B, G, R, A, so swapping bytes 0
                    // and 2 is enough: 10, 20, 30, 255 becomes 30, 20, 10, 255.
                    for (size_t i = 0; i + 3 < img->rgba.size(); i += 4) std::swap(img->rgba[i], img->rgba[i + 2]);
                    SDL_UpdateTexture(e.texture, nullptr, img->rgba.data(), img->width * 4);
                } else {
                    std::vector<uint8_t> argb(img->rgba.size());
                    SDL_ConvertPixels(img->width, img->height, SDL_PIXELFORMAT_RGBA32, img->rgba.data(),
                                      img->width * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), img->width * 4);
                    SDL_UpdateTexture(e.texture, nullptr, argb.data(), img->width * 4);
                }
                SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
                e.w = img->width;
                e.h = img->height;
            } else {
                spdlog::warn("cannot make a texture for {}: {}", path, SDL_GetError());
            }
        }
        // A failed picture is cached as well, with a null texture, so the library is not asked for
        // it again every frame.
        it = _cache.emplace(key, e).first;
    }
    it->second.lastUsed = _frame;
    texW = it->second.w;
    texH = it->second.h;
    opaque = it->second.opaque;
    return it->second.texture;
}

void SdlPictures::endFrame() {
    ++_frame;
    // Sweeping only every 120 frames means an entry goes 601 to 720 frames after its last use.
    if (_frame % 120 != 0) return;
    for (auto it = _cache.begin(); it != _cache.end();) {
        if (_frame - it->second.lastUsed > kPictureKeepFrames) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            // The last '@' starts the size suffix, even if the path contains one itself.
            auto at = it->first.rfind('@');
            auto n = _sizesOf.find(it->first.substr(0, at));
            if (n != _sizesOf.end() && n->second > 0) --n->second;
            it = _cache.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tw
