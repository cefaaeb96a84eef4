// The desktop window's events that take the game out of sight (minimised, hidden, unfocused)
// and bring it back: the engine is told, and the sound is suspended meanwhile.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/AudioOut.h"
#include "engine/Engine.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace tw {
namespace {

struct SuspendLog : RecordingAudio {
    std::vector<bool> suspends;
    void suspend(bool on) override { suspends.push_back(on); }
};

TEST(SdlWindowEvents, OutOfSightHidesTheGameAndSuspendsTheSoundUntilItIsBack) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ResourceLibrary library(std::string(TWINLINE_SOURCE_DIR) + "/assets");
    WindowOptions o;
    o.width = 320;
    o.height = 240;
    o.preferSoftware = true;
    std::string error;
    auto window = SdlWindow::open(o, library, error);
    ASSERT_NE(window, nullptr) << error;
    SuspendLog audio;
    EngineConfig ec;
    ec.width = window->width();
    ec.height = window->height();
    Engine engine(ec, window->renderer(), audio);
    window->pumpEvents(engine, 0);  // the window's own first events (shown, focused)
    audio.suspends.clear();
    const struct {
        Uint8 event;
        bool hidden;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, false}, {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_FOCUS_LOST, true},  // already out of sight: told once
        {SDL_WINDOWEVENT_RESTORED, false},   {SDL_WINDOWEVENT_HIDDEN, true},       {SDL_WINDOWEVENT_SHOWN, false},
    };
    for (const auto& c : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        window->pumpEvents(engine, 0);
        EXPECT_EQ(engine.hidden(), c.hidden) << int(c.event);
    }
    EXPECT_EQ(audio.suspends, (std::vector<bool>{true, false, true, false, true, false}));
}

}  // namespace
}  // namespace tw
