#pragma once
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/sdl/SdlPointer.h"

namespace tw {

class Engine;
class ResourceLibrary;
class SdlRenderer;

struct WindowOptions {
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool preferSoftware = false;  // TWINLINE_SOFTWARE_RENDERER=1 or no GPU
    std::string title = "Twinline";
};

// The desktop window: SDL video, the renderer, and the events that become engine input
// (mouse and touch, Escape and the Android back key, text input for IMEs, resizes).
class SdlWindow {
public:
    static std::unique_ptr<SdlWindow> open(const WindowOptions& options, ResourceLibrary& library,
                                           std::string& error);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SdlRenderer& renderer() { return *_renderer; }
    int width() const;
    int height() const;
    // Feeds pending events to the engine; waits up to timeoutMs for the first one.
    // Returns false when the window was closed.
    bool pumpEvents(Engine& engine, int timeoutMs);
    // Keeps SDL's text input (and the IME) on exactly while an input has the focus.
    void syncTextInput(Engine& engine);
    // The window was uncovered or resized: the next frame must be drawn whatever changed.
    bool takeNeedsRedraw() {
        bool r = _needsRedraw;
        _needsRedraw = false;
        return r;
    }

private:
    SdlWindow() = default;
    void _handle(const SDL_Event& e, Engine& engine);

    SDL_Window* _window = nullptr;
    std::unique_ptr<SdlRenderer> _renderer;
    SdlPointer _pointer;
    bool _closed = false, _needsRedraw = true, _textInput = false;
    uint64_t _textInputNode = 0;  // the input the input method was placed at
};

}  // namespace tw
