/*
 * Runs the game in a desktop window, from checking the scene files to returning the engine's exit
 * code. Startup goes through one chain, where each step needs the one before: reminders, resource
 * library, window, audio, host, first scene. A step that fails prints its reason and ends the run
 * with code 1. The loop then takes events, steps the engine, draws if needed and waits in the
 * event queue for the next frame. The locals are destroyed in reverse order, so the library and
 * the reminders outlive the host that refers to them.
 */
#include <SDL.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdlib>
#include <iostream>

#include "app/DesktopReminders.h"
#include "app/GameHost.h"
#include "app/Runners.h"
#include "app/AssetRoot.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"

namespace tw {

namespace {
using Clock = std::chrono::steady_clock;
// Starts at static initialisation, so msSinceStart has a base even if markProcessStart is not
// called; the steady clock keeps the durations immune to changes of the system time.
std::chrono::steady_clock::time_point g_start = Clock::now();
}  // namespace

void markProcessStart() { g_start = Clock::now(); }

double msSinceStart() { return std::chrono::duration<double, std::milli>(Clock::now() - g_start).count(); }

std::string assetDir() { return assetRoot(); }

int runWindowed(const AppOptions& o) {
    std::string error;
    std::string sceneDir = assetDir() + "/scenes";
    if (!checkSceneFiles(sceneDir, o.scene, error)) {
        std::cerr << "twinline: " << error << "\n";
        spdlog::error("{}", error);
        return 1;
    }
    spdlog::debug("{:.1f} ms: scene files checked", msSinceStart());
    DesktopReminders reminders(o);
    // Leaves before any window or audio device is opened; the handover counts as success, hence
    // code 0.
    if (reminders.handedToRunningGame()) return 0;
    ResourceLibrary library(assetDir());
    WindowOptions wo;
    wo.width = o.width;
    wo.height = o.height;
    wo.fullscreen = o.fullscreen;
    wo.preferSoftware = o.softwareRenderer;
    auto window = SdlWindow::open(wo, library, error);
    if (!window) {
        std::cerr << "twinline: " << error << "\n";
        return 1;
    }
    spdlog::debug("{:.1f} ms: window open", msSinceStart());
    SdlAudio audio(library);
    spdlog::debug("{:.1f} ms: audio open", msSinceStart());
    GameHost host;
    HostConfig hc;
    hc.library = &library;
    hc.assetDir = assetDir();
    hc.dataDirFlag = o.dataDir;
    hc.seed = o.seed;
    hc.width = window->width();
    hc.height = window->height();
    hc.lang = o.lang;
    hc.sceneDir = sceneDir;
    hc.server = o.server;
    hc.serverFallback = "local";
    // Captures the local by reference, which holds because reminders is declared before host and
    // so is destroyed after it.
    hc.makeNotifications = [&reminders] { return reminders.makeService(); };
    if (!host.open(hc, window->renderer(), audio, error)) {
        std::cerr << "twinline: " << error << "\n";
        return 1;
    }
    Engine& engine = host.engine();
    spdlog::debug("{:.1f} ms: services open", msSinceStart());
    if (!host.loadScene(o.scene, error)) {
        std::cerr << "twinline: " << error << "\n";
        return 1;
    }
    spdlog::debug("{:.1f} ms: first scene built", msSinceStart());
    reminders.listen(engine);
    const double frameMs = 1000.0 / 60.0;
    auto last = Clock::now();
    bool first = true;
    int frames = 0;
    while (true) {
        auto frameStart = Clock::now();
        if (!window->pumpEvents(engine, 0)) break;
        window->syncTextInput(engine);
        float dt = std::chrono::duration<float>(frameStart - last).count();
        last = frameStart;
        // A stall, such as 2 s in a debugger, advances the game by only 0.1 s instead of one huge
        // step.
        engine.step(std::min(dt, 0.1f));
        if (first) spdlog::debug("{:.1f} ms: first frame stepped", msSinceStart());
        // Asked between step and render, so a quit raised by this step ends the loop without
        // another draw.
        if (host.quitRequested()) break;
        bool drew = engine.render(window->takeNeedsRedraw());
        if (drew && first) {
            first = false;
            spdlog::info("first frame drawn {:.1f} ms after start", msSinceStart());
            // Put off until something is on screen, so the server's start does not delay the first
            // picture; clearing first makes it happen once.
            host.startLocalServer();
        }
        ++frames;
        if (o.quitAfterFrames > 0 && frames >= o.quitAfterFrames) break;
        // Sleep in the event queue until the next frame is due (events arriving meanwhile are
        // queued for it), so an idle screen costs next to nothing. A vsync'd present has
        // usually waited already; some renderers claim vsync and do not wait, so always check.
        auto due = frameStart + std::chrono::microseconds(int64_t(frameMs * 1000));
        bool open = true;
        while (open) {
            // Truncates to whole milliseconds: with 11.6 ms left it waits up to 11, and a
            // remainder under 1 ms becomes 0 and ends the wait. An event can end a wait early, so
            // the time left is computed anew on each turn.
            int waitMs = int(std::chrono::duration<double, std::milli>(due - Clock::now()).count());
            if (waitMs <= 0) break;
            open = window->pumpEvents(engine, waitMs);
        }
        // The inner break leaves only the waiting loop; a window closed during the wait must end
        // the outer one too.
        if (!open) break;
    }
    reminders.stop();
    spdlog::info("{} frames, {} drawn", frames, engine.drawCount());
    int code = engine.exitCode();
    if (!engine.loadError().empty()) std::cerr << "twinline: " << engine.loadError() << "\n";
    return code;
}

}  // namespace tw
