/*
 * Opens the SDL window with its renderer and turns SDL's event queue into calls on the engine.
 * open() builds the parts in order and returns null with an error text when one fails; the
 * destructor takes them down in reverse. pumpEvents() drains the queue through _handle(), which
 * passes pointer events to _pointer and keys and text to the engine's Input, and notes closing and
 * redraws in flags for the caller. syncTextInput() works the other way, from the engine's focused
 * input to SDL's text input.
 */
#include "platform/sdl/SdlWindow.h"

#include <spdlog/spdlog.h>

#include "engine/Engine.h"
#include "platform/sdl/SdlRenderer.h"

namespace tw {

std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& o, ResourceLibrary& library,
                                           std::string& error) {
    if (o.preferSoftware) {
        // Under X11 the software renderer would otherwise present through OpenGL.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start the display: ") + SDL_GetError();
        return nullptr;
    }
    // Made only after SDL has started, because the destructor quits the same subsystems. From here
    // an early return destroys w and so undoes what was set up so far.
    std::unique_ptr<SdlWindow> w(new SdlWindow());
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    w->_window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                                  o.height, flags);
    if (!w->_window) {
        // SDL's message is copied before the return destroys w, as the shutdown calls there could
        // replace it.
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(w->_window, 320, 240);
    w->_renderer = SdlRenderer::forWindow(w->_window, library, o.preferSoftware, error);
    if (!w->_renderer) return nullptr;
    // SDL may switch text input on by itself when video starts; turning it off makes it agree with
    // _textInput, which starts as false.
    SDL_StopTextInput();
    return w;
}

SdlWindow::~SdlWindow() {
    // Released by hand because members are destroyed after this body, when the window and SDL's
    // video would already be gone.
    _renderer.reset();
    if (_window) SDL_DestroyWindow(_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::width() const {
    int w = 0, h = 0;
    // The size is in the renderer's pixels, not window points: a window 1280 points wide at scale
    // 2 gives 2560.
    SDL_GetRendererOutputSize(SDL_GetRenderer(_window), &w, &h);
    return w;
}

int SdlWindow::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(SDL_GetRenderer(_window), &w, &h);
    return h;
}

bool SdlWindow::pumpEvents(Engine& engine, int timeoutMs) {
    SDL_Event e;
    // Only the first event is waited for; the loop below takes the rest without blocking. A zero
    // or negative timeout skips the wait, since SDL would take -1 as waiting for ever.
    if (timeoutMs > 0 && SDL_WaitEventTimeout(&e, timeoutMs)) _handle(e, engine);
    while (SDL_PollEvent(&e)) _handle(e, engine);
    return !_closed;
}

void SdlWindow::_handle(const SDL_Event& e, Engine& engine) {
    Input& in = engine.input();
    // Pointer coordinates are in window points; the renderer may have more pixels (HiDPI).
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
        e.type == SDL_FINGERDOWN || e.type == SDL_FINGERUP || e.type == SDL_FINGERMOTION) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(_window, &ww, &wh);
        _pointer.handle(e, in, Vec2{float(ww), float(wh)}, Vec2{float(width()), float(height())});
        return;
    }
    switch (e.type) {
        case SDL_QUIT:
            _closed = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                engine.setScreenSize(width(), height());
                _needsRedraw = true;
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                       e.window.event == SDL_WINDOWEVENT_RESTORED) {
                // Shown and restored windows pass through here and again through the switch below,
                // which also ends the hidden state.
                _needsRedraw = true;
            }
            // Out of sight or out of the player's hands: what must not be lost is sent, a level
            // pauses and the sound stops until the window is back (the level stays paused).
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    engine.setHidden(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    engine.setHidden(false);
                    break;
                default:
                    break;
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            engine.setHidden(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            engine.setHidden(false);
            break;
        case SDL_KEYDOWN:
            // The Android back key, whatever key code the platform maps it to.
            if (e.key.keysym.scancode == SDL_SCANCODE_AC_BACK) {
                // Leaving the case here keeps a back key that also has the code SDLK_AC_BACK from
                // being reported twice.
                in.back();
                break;
            }
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    in.back();
                    break;
                case SDLK_BACKSPACE:
                    in.backspace();
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    in.enter();
                    break;
                case SDLK_v:
                    if ((e.key.keysym.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
                        char* t = SDL_GetClipboardText();
                        if (t) {
                            in.text(t);
                            SDL_free(t);
                        }
                    }
                    break;
                default:
                    break;
            }
            break;
        case SDL_TEXTEDITING:
            in.composing(e.edit.text);
            break;
        case SDL_TEXTINPUT:
            // Committed text takes the place of the text being composed, so the composition is
            // cleared first.
            in.composing("");
            in.text(e.text.text);
            break;
        default:
            break;
    }
}

void SdlWindow::syncTextInput(Engine& engine) {
    Node* focused = engine.input().focusedInput();
    bool want = focused != nullptr;
    // Another input took the focus: the input method's window moves to it.
    if (want == _textInput && (!want || focused->id() == _textInputNode)) return;
    _textInput = want;
    // Remembered so that repeated calls with the same focus return early instead of restarting the
    // input method.
    _textInputNode = want ? focused->id() : 0;
    if (want) {
        Rect r = focused->screenRect();
        SDL_Rect ir{int(r.x), int(r.y), int(r.w), int(r.h)};
        SDL_SetTextInputRect(&ir);
        SDL_StartTextInput();
    } else {
        SDL_StopTextInput();
    }
}

}  // namespace tw
