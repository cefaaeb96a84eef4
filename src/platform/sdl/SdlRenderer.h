#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <utility>

#include "engine/DrawList.h"
#include "platform/sdl/Geometry.h"

namespace tw {

class ResourceLibrary;
class SdlPictures;
class SdlShapes;
class SdlText;

// Draws the engine's draw list with an SDL renderer: into a window (presented), or off
// screen into a surface through the software renderer (no display needed).
class SdlRenderer : public Renderer {
public:
    // For a window; tries an accelerated renderer with vsync, then the software one.
    static std::unique_ptr<SdlRenderer> forWindow(SDL_Window* window, ResourceLibrary& library,
                                                  bool preferSoftware, std::string& error);
    // Off screen, software renderer on a surface of w × h; resized to each list's size.
    static std::unique_ptr<SdlRenderer> offscreen(int w, int h, ResourceLibrary& library, std::string& error);
    ~SdlRenderer() override;

    void render(const DrawList& list) override;
    bool screenshot(const DrawList& list, const std::string& path, std::string& error) override;
    bool hasPicture(const std::string& path) override;

    bool vsync() const { return _vsync; }
    const char* rendererName() const { return _name.c_str(); }
    // Draws without presenting (benchmarks measure this).
    void draw(const DrawList& list);
    // The size a text command is drawn at, after shrinking to fit and cutting with an ellipsis.
    std::pair<int, int> textSize(const DrawCmd& cmd);
    // Reads the pixels drawn last (before present) as an RGBA surface; caller frees.
    SDL_Surface* readPixels();

private:
    explicit SdlRenderer(ResourceLibrary& library);
    bool _makeCaches();
    bool _resizeOffscreen(int w, int h);
    void _flushGeometry();

    ResourceLibrary& _library;
    SDL_Window* _window = nullptr;
    SDL_Renderer* _renderer = nullptr;
    SDL_Surface* _surface = nullptr;  // off screen target
    std::unique_ptr<SdlPictures> _pictures;
    std::unique_ptr<SdlShapes> _shapes;
    std::unique_ptr<SdlText> _text;
    Geometry _geo;
    bool _vsync = false;
    std::string _name;
};

}  // namespace tw
