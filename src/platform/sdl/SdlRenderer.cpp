/*
 * Plays a draw list back through SDL, command by command, into a window or into a memory surface
 * that needs no display. Both factories create the SDL renderer first and the picture, shape and
 * text caches after it, because textures belong to one renderer. A frame goes through draw():
 * clear, one pass over the commands in list order, then endFrame() on the caches. Triangles gather
 * in _geo and are flushed before anything is drawn another way, so later commands land on top of
 * earlier ones. render() and screenshot() build on draw() and add presenting and reading back.
 */
#include "platform/sdl/SdlRenderer.h"

#include <SDL_image.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlPictures.h"
#include "platform/sdl/SdlShapes.h"
#include "platform/sdl/SdlText.h"

namespace tw {

// Only a reference is kept, so the library must outlive the renderer.
SdlRenderer::SdlRenderer(ResourceLibrary& library) : _library(library) {}

std::unique_ptr<SdlRenderer> SdlRenderer::forWindow(SDL_Window* window, ResourceLibrary& library,
                                                    bool preferSoftware, std::string& error) {
    // From here r owns whatever gets created, so the early returns below release it through the
    // destructor.
    std::unique_ptr<SdlRenderer> r(new SdlRenderer(library));
    r->_window = window;
    if (!preferSoftware)
        r->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!r->_renderer) {
        if (!preferSoftware)
            spdlog::info("no accelerated renderer ({}); using the software one", SDL_GetError());
        // Under X11 the software renderer would otherwise present through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r->_renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r->_renderer) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r->_renderer, &info) == 0) {
        // Taken from the flags SDL reports, not from those requested: the software fallback asks
        // for no vsync. If the query fails, _vsync stays false and _name empty.
        r->_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        r->_name = info.name;
    }
    spdlog::info("renderer: {}{}", r->_name, r->_vsync ? " with vsync" : "");
    if (!r->_makeCaches()) {
        error = "cannot set up the renderer's caches";
        return nullptr;
    }
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(int w, int h, ResourceLibrary& library,
                                                    std::string& error) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer(library));
    if (!r->_resizeOffscreen(w, h)) {
        error = std::string("cannot create an off-screen renderer: ") + SDL_GetError();
        return nullptr;
    }
    return r;
}

// Does nothing when the size is unchanged, so the cached textures survive from frame to frame. A
// width or height below 1 becomes 1.
bool SdlRenderer::_resizeOffscreen(int w, int h) {
    if (_surface && _surface->w == w && _surface->h == h) return true;
    // Textures belong to their renderer: a new size starts the caches afresh.
    _text.reset();
    _pictures.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
    _renderer = nullptr;
    // RGB888 (XRGB): the format of most window surfaces, and the one the software blitters
    // are fastest into; screenshots are converted when read.
    _surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, w), std::max(1, h), 32, SDL_PIXELFORMAT_RGB888);
    if (!_surface) return false;
    _renderer = SDL_CreateSoftwareRenderer(_surface);
    if (!_renderer) return false;
    _name = "software (off screen)";
    return _makeCaches();
}

// Needs a live _renderer, and runs again whenever _resizeOffscreen() replaces it.
bool SdlRenderer::_makeCaches() {
    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);
    // A GPU enlarges a smooth background for free; the software renderer copies 1:1 fastest.
    SDL_RendererInfo info{};
    // If the query fails, the renderer counts as software.
    const bool gpu = SDL_GetRendererInfo(_renderer, &info) == 0 && !(info.flags & SDL_RENDERER_SOFTWARE);
    _pictures = std::make_unique<SdlPictures>(_renderer, _library, gpu);
    _shapes = std::make_unique<SdlShapes>(_renderer);
    _text = std::make_unique<SdlText>(_renderer);
    return true;
}

// Textures go before their renderer, and the renderer before the surface it draws into. The window
// is left to whoever passed it in.
SdlRenderer::~SdlRenderer() {
    _text.reset();
    _pictures.reset();
    _shapes.reset();
    if (_renderer) SDL_DestroyRenderer(_renderer);
    if (_surface) SDL_FreeSurface(_surface);
}

// Goes through the same cache entry as drawing, so measuring a text also prepares its texture for
// a later draw with the same content.
std::pair<int, int> SdlRenderer::textSize(const DrawCmd& cmd) { return _text ? _text->drawnSize(cmd) : std::pair<int, int>{0, 0}; }

bool SdlRenderer::hasPicture(const std::string& path) { return _library.hasImage(path); }

// Draws the gathered triangles in one call and empties the batch. It must run before any fill or
// texture copy, or shapes listed earlier would appear over that later item.
void SdlRenderer::_flushGeometry() {
    if (_geo.indices.empty()) return;
    SDL_RenderGeometry(_renderer, nullptr, _geo.verts.data(), int(_geo.verts.size()), _geo.indices.data(),
                       int(_geo.indices.size()));
    _geo.clear();
}

void SdlRenderer::draw(const DrawList& list) {
    // Only an off-screen renderer has a surface; it takes on the size of each list, while a window
    // keeps its own.
    if (_surface) _resizeOffscreen(list.width, list.height);
    SDL_SetRenderDrawColor(_renderer, list.clear.r, list.clear.g, list.clear.b, 255);
    SDL_RenderClear(_renderer);
    _geo.clear();
    for (const DrawCmd& c : list.cmds) {
        switch (c.type) {
            case DrawCmd::Type::Shape: {
                bool bordered = c.border.a > 0 && c.borderWidth > 0;
                // A radius under half a pixel counts as a square corner.
                if (c.rotation == 0 && c.radius < 0.5f && !bordered) {
                    // Plain rectangles: the renderer's fill.
                    _flushGeometry();
                    SDL_SetRenderDrawColor(_renderer, c.color.r, c.color.g, c.color.b, c.color.a);
                    // An opaque colour replaces what is beneath it, so blending would cost time
                    // without changing the result.
                    SDL_SetRenderDrawBlendMode(_renderer,
                                               c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    SDL_FRect fr{c.rect.x, c.rect.y, c.rect.w, c.rect.h};
                    SDL_RenderFillRectF(_renderer, &fr);
                    SDL_SetRenderDrawBlendMode(_renderer, SDL_BLENDMODE_BLEND);  // geometry blends
                    break;
                }
                // Unrotated rounded or bordered shapes are copied from a cached texture at
                // whole-pixel position and size. When get() returns nullptr, control falls through
                // to the geometry below, which also handles every rotated shape.
                if (c.rotation == 0) {
                    SDL_Rect d{int(std::lround(c.rect.x)), int(std::lround(c.rect.y)),
                               int(std::lround(c.rect.w)), int(std::lround(c.rect.h))};
                    if (SDL_Texture* t = _shapes->get(d.w, d.h, c.radius, c.color, c.border, c.borderWidth)) {
                        _flushGeometry();
                        SDL_RenderCopy(_renderer, t, nullptr, &d);
                        break;
                    }
                }
                // A transparent fill is skipped, which leaves just the ring of a bordered shape.
                if (c.color.a > 0) {
                    if (bordered) {
                        float b = c.borderWidth;
                        // The fill stops where the border begins, so a translucent border does not
                        // show the fill through it. With a 100 × 40 rect, radius 8 and border 2,
                        // the inner rect is 96 × 36 with radius 6.
                        Rect inner{c.rect.x + b, c.rect.y + b, c.rect.w - 2 * b, c.rect.h - 2 * b};
                        _geo.fillRoundedRect(inner, std::max(0.0f, c.radius - b), c.color, c.rotation);
                    } else {
                        _geo.fillRoundedRect(c.rect, c.radius, c.color, c.rotation);
                    }
                }
                if (bordered) _geo.ringRoundedRect(c.rect, c.radius, c.borderWidth, c.border, c.rotation);
                break;
            }
            case DrawCmd::Type::Line:
                // Needs no flush: lines join the same batch as geometry shapes and keep their
                // order within it.
                _geo.thickLine(c.points, c.lineWidth, c.color);
                break;
            case DrawCmd::Type::Picture: {
                _flushGeometry();
                int tw = 0, th = 0;
                bool opaque = false;
                int w = int(std::lround(c.rect.w)), h = int(std::lround(c.rect.h));
                // The drawn size goes in; the texture's own size and whether it is opaque come
                // back. Without a texture the command draws nothing.
                SDL_Texture* tex = _pictures->get(c.sprite, w, h, tw, th, opaque);
                if (!tex) break;
                SDL_FRect d{c.rect.x, c.rect.y, c.rect.w, c.rect.h};
                if (c.preserveAspect && tw > 0 && th > 0) {
                    // The smaller ratio fits the whole picture inside the rect, and the rest is
                    // split evenly on both sides. A 50 × 50 texture in a 200 × 100 rect gets s =
                    // min(4, 2) = 2, so it is drawn 100 × 100, 50 in from the left.
                    float s = std::min(c.rect.w / tw, c.rect.h / th);
                    d.w = tw * s;
                    d.h = th * s;
                    d.x = c.rect.x + (c.rect.w - d.w) / 2;
                    d.y = c.rect.y + (c.rect.h - d.h) / 2;
                }
                // Whole pixels: a texture made at its drawn size then copies 1:1.
                d = {std::round(d.x), std::round(d.y), std::round(d.w), std::round(d.h)};
                // Colour, alpha and blend mode stay on a texture after the copy, so they are set
                // for every draw rather than inherited from the last one.
                SDL_SetTextureColorMod(tex, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(tex, c.color.a);
                SDL_SetTextureBlendMode(
                    tex, opaque && c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                // SDL turns clockwise for positive degrees, hence the minus sign; the null centre
                // means turning about the middle of d.
                if (c.rotation != 0)
                    SDL_RenderCopyExF(_renderer, tex, nullptr, &d, -c.rotation, nullptr, SDL_FLIP_NONE);
                else
                    SDL_RenderCopyF(_renderer, tex, nullptr, &d);
                break;
            }
            case DrawCmd::Type::Text:
                _flushGeometry();
                _text->draw(c);
                break;
        }
    }
    // Shapes or lines at the end of the list have nothing after them to trigger a flush.
    _flushGeometry();
    _pictures->endFrame();
    _shapes->endFrame();
    _text->endFrame();
}

void SdlRenderer::render(const DrawList& list) {
    draw(list);
    // Off screen there is nothing to present; the result stays in _surface.
    if (_window) SDL_RenderPresent(_renderer);
}

// Returns nullptr on failure, with the reason left in SDL_GetError(). RGBA32 means the bytes lie
// in R, G, B, A order on any machine, whatever format the target has.
SDL_Surface* SdlRenderer::readPixels() {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(_renderer, &w, &h) != 0) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    if (SDL_RenderReadPixels(_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    return s;
}

bool SdlRenderer::screenshot(const DrawList& list, const std::string& path, std::string& error) {
    draw(list);
    // Read before present: afterwards the back buffer is undefined.
    SDL_Surface* s = readPixels();
    if (!s) {
        error = std::string("cannot read the pixels: ") + SDL_GetError();
        return false;
    }
    // The result is kept until the surface is freed and the frame presented, so a failed write
    // still shows the frame.
    int rc = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (_window) SDL_RenderPresent(_renderer);
    if (rc != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace tw
