// The game in a browser page: the same engine and game as the desktop, over the browser's
// services (platform/web), driven by the page's frame callback instead of a blocking loop.
#include <emscripten.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "account/AccountManager.h"
#include "app/WebDriver.h"
#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/LaunchOptions.h"
#include "engine/Persistent.h"
#include "engine/Random.h"
#include "engine/Services.h"
#include "platform/ads/LocalAds.h"
#include "platform/resources/FileAssetSource.h"
#include "platform/resources/ResourceLibrary.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlWindow.h"
#include "platform/web/WebDevice.h"
#include "platform/web/WebHttp.h"
#include "platform/web/LateAudio.h"
#include "platform/web/WebImageDecoder.h"
#include "platform/web/WebNotifications.h"
#include "platform/web/PlayedClips.h"
#include "platform/web/WebPaths.h"
#include "platform/web/WebStore.h"
#include "platform/web/WebTextField.h"
#include "platform/web/WebTextPattern.h"
#include "state/Config.h"
#include "state/Settings.h"

EM_JS(char*, tw_page_origin, (), {
    var s = location.origin || "";
    var n = lengthBytesUTF8(s) + 1;
    var p = _malloc(n);
    stringToUTF8(s, p, n);
    return p;
});

EM_JS(int, tw_viewport, (int which), {
    return which == 0 ? (window.innerWidth | 0) : (window.innerHeight | 0);
});

// The page and its tests see how the start went (first drawn frame, or the reason it failed).
EM_JS(void, tw_report_first_frame, (double ms), {
    Module.twinlineFirstFrameMs = ms;
    if (Module.onTwinlineFirstFrame) Module.onTwinlineFirstFrame(ms);
});
// Main-thread cost of the frames that drew, for the browser benchmarks.
EM_JS(void, tw_report_frame, (double ms, int drew), {
    var s = Module.twinlineFrames ||
            (Module.twinlineFrames = {frames: 0, drawn: 0, drawnMs: 0, maxDrawnMs: 0, wasmBytes: 0});
    s.frames++;
    if (HEAP8.length > s.wasmBytes) s.wasmBytes = HEAP8.length;
    if (drew) {
        s.drawn++;
        s.drawnMs += ms;
        if (ms > s.maxDrawnMs) s.maxDrawnMs = ms;
    }
});
EM_JS(void, tw_report_main, (double ms), { Module.twinlineMainMs = ms; });
EM_JS(void, tw_report_failure, (const char* text), {
    Module.twinlineError = UTF8ToString(text);
    if (Module.onTwinlineError) Module.onTwinlineError(Module.twinlineError);
});

// The browser's back gesture or button is the game's back key: one history entry is kept
// pushed, and each pop takes it back after telling the game.
EM_JS(void, tw_watch_back, (), {
    history.pushState({twinline: 1}, "");
    addEventListener("popstate", function() {
        if (Module.twinlineLeaving) return;
        Module.twinlineBackPressed = (Module.twinlineBackPressed | 0) + 1;
        history.pushState({twinline: 1}, "");
    });
});
// A level was played: the browser is asked to keep the save (prerun.js).
EM_JS(void, tw_ask_persistence, (), { Module.twinlinePersist.ask(); });

EM_JS(int, tw_take_back, (), {
    var n = Module.twinlineBackPressed | 0;
    Module.twinlineBackPressed = 0;
    return n;
});

namespace tw {
namespace {

struct WebRun {
    std::unique_ptr<ResourceLibrary> library;
    std::unique_ptr<SdlWindow> window;
    std::unique_ptr<LateAudio> audio;
    std::unique_ptr<PlayedClips> played;  // the driver hook's "sounds"
    std::unique_ptr<WebStore> store;
    std::unique_ptr<WebDevice> device;
    std::unique_ptr<Random> random;
    std::unique_ptr<FileAssetSource> assets;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<WebHttp> http;
    std::unique_ptr<WebImageDecoder> images;
    std::unique_ptr<WebTextPattern> patterns;
    std::unique_ptr<WebNotifications> notifications;
    WebTextField field;
    double lastMs = 0;
    bool drawn = false;
    NodeId sceneMark = 0;  // the first object of the last frame's scene: ids are never reused
    bool inLevel = false;
};

WebRun* g_run = nullptr;

void fail(const std::string& error) {
    spdlog::error("{}", error);
    tw_report_failure(error.c_str());
}

std::string pageOrigin() {
    char* p = tw_page_origin();
    std::string s(p ? p : "");
    std::free(p);
    return s;
}

// One frame per display refresh (60 or 120 Hz): the step is the time since the last one.
void frame() {
    WebRun& r = *g_run;
    Engine& engine = *r.engine;
    const double now = emscripten_get_now();
    const float dt = float(std::clamp((now - r.lastMs) / 1000.0, 0.0, 0.1));
    r.lastMs = now;
    r.window->pumpEvents(engine, 0);
    for (int n = tw_take_back(); n > 0; --n) engine.input().back();
    r.window->syncTextInput(engine);
    engine.step(dt);
    r.field.sync(engine);
    // A level scene replaced (next level, back to the title): a level was played.
    const auto& roots = engine.scene().roots();
    const NodeId mark = roots.empty() ? 0 : roots.front()->id();
    if (mark != r.sceneMark) {
        if (r.inLevel) tw_ask_persistence();
        r.sceneMark = mark;
        r.inLevel = engine.currentSceneName() == "Main";
    }
    const bool drew = engine.render(r.window->takeNeedsRedraw());
    const double done = emscripten_get_now();
    tw_report_frame(done - now, drew);
    // The mark is when the first frame's draw calls have gone out (after its present), not
    // when the frame began: the first frame makes the title's pictures and text.
    if (r.drawn) r.audio->open();  // from the second frame on: the first is on screen
    if (drew && !r.drawn) {
        r.drawn = true;
        spdlog::info("first frame drawn {:.0f} ms after navigation", done);
        tw_report_first_frame(done);
    }
}

bool start(WebRun& r, std::string& error) {
    const std::string assetDir = kWebAssetDir;
    // The page's cache is the browser's: pictures are made anew each run.
    r.library = std::make_unique<ResourceLibrary>(assetDir, "");
    WindowOptions wo;
    wo.width = std::max(320, tw_viewport(0));
    wo.height = std::max(240, tw_viewport(1));
    r.window = SdlWindow::open(wo, *r.library, error);
    if (!r.window) return false;
    r.audio = std::make_unique<LateAudio>(*r.library);

    r.store = std::make_unique<WebStore>(kWebSaveDir);
    r.device = std::make_unique<WebDevice>(*r.store);
    r.random = std::make_unique<Random>(uint64_t(emscripten_get_now() * 1000) ^ std::random_device{}());
    r.assets = std::make_unique<FileAssetSource>(assetDir);
    LaunchOptions::dataDir = kWebSaveDir;
    Services::store = r.store.get();
    Services::device = r.device.get();
    Services::random = r.random.get();
    Services::assets = r.assets.get();
    Config::resetInMemoryState();
    Settings::load(*r.assets);

    EngineConfig ec;
    ec.scenes = std::make_shared<FileAssetSource>(assetDir + "/scenes");
    ec.width = r.window->width();
    ec.height = r.window->height();
    r.played = std::make_unique<PlayedClips>(*r.audio);
    r.engine = std::make_unique<Engine>(ec, r.window->renderer(), *r.played);
    Services::scenes = r.engine.get();
    r.http = std::make_unique<WebHttp>(r.engine->tasks());
    Services::http = r.http.get();
    r.images = std::make_unique<WebImageDecoder>(r.engine->tasks(), r.library.get());
    Services::images = r.images.get();
    r.patterns = std::make_unique<WebTextPattern>();
    Services::patterns = r.patterns.get();
    r.notifications = std::make_unique<WebNotifications>();
    Services::notifications = r.notifications.get();
    if (auto missing = Services::missing(); !missing.empty()) {
        error = "services not wired: " + missing.front();
        return false;
    }
    // The browser's stand-ins for the rewarded videos: the local sponsor card.
    installLocalAds(LocalAdsOptions::fromSettings(Settings::all()));
    // The game server is the page's own origin: no request leaves it.
    AccountManager::useServer(pageOrigin() + "/");
    if (!r.engine->loadSceneNow("Title", error)) return false;
    PlayedClips* played = r.played.get();
    setWebDriveTarget({r.engine.get(), r.store.get(), [played] { return played->take(); }});
    return true;
}

}  // namespace

}  // namespace tw

int main() {
    tw_report_main(emscripten_get_now());
    spdlog::set_pattern("[%l] %v");
    auto* run = new tw::WebRun();  // lives as long as the page
    tw::g_run = run;
    std::string error;
    if (!tw::start(*run, error)) {
        tw::fail("the game could not start: " + error);
        return 1;
    }
    tw_watch_back();
    run->field.install();
    run->lastMs = emscripten_get_now();
    emscripten_set_main_loop(tw::frame, 0, 0);
    return 0;
}

// The page's pointer-up handler, inside the tap: a tap on a game input focuses its HTML input.
extern "C" EMSCRIPTEN_KEEPALIVE void twinline_field_tap(float x, float y) {
    if (tw::g_run && tw::g_run->engine) tw::g_run->field.tap(*tw::g_run->engine, tw::Vec2{x, y});
}

// The page was hidden (another app, another tab, the phone locked) or shown again, told at
// once: no frame runs while the page is hidden.
extern "C" EMSCRIPTEN_KEEPALIVE void twinline_set_hidden(int hidden) {
    if (tw::g_run && tw::g_run->engine) tw::g_run->engine->setHidden(hidden != 0);
}

// The browser tests' hook: one driver command in, its JSON answer out (docs/automation.md).
// The answer stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* twinline_drive(const char* command) {
    static std::string answer;
    answer = tw::webDrive(command ? command : "");
    return answer.c_str();
}
