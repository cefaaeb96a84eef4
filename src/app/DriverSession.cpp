/*
 * Runs the game without a window as a line-by-line command session. run reads a line, handle wraps
 * it in driverAnswer, and _dispatch either serves it here or passes it to runEngineCommand with a
 * target built from the open host. Commands that need a game start one with the default options if
 * none is open. Time moves only through _frames, so the game stands still between commands. The
 * library, renderer and audio belong to the session and are lent to the host, which is closed and
 * opened again by each start.
 */
#include "app/DriverSession.h"

#include "app/DriverCommands.h"

#include <spdlog/spdlog.h>

#include <cmath>
#include <iostream>
#include <set>

#include "app/Runners.h"
#include "app/ServerChoice.h"
#include "engine/Driver.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/SceneBuilder.h"
#include "platform/headless/HeadlessRenderer.h"
#include "platform/notify/RecordingNotifications.h"
#include "platform/resources/ResourceLibrary.h"

namespace tw {

using nlohmann::json;

namespace {
json ok(json fields = json::object()) {
    fields["ok"] = true;
    return fields;
}
json fail(const std::string& e) { return Driver::error(e); }

// Holds the session's own commands besides the engine's. help lists these first and then adds
// registered ones not already among them.
const std::set<std::string>& builtins() {
    static const std::set<std::string> b = {
        "start", "load",     "advance",  "tapCell", "cellPoint",  "tap",  "click", "back",    "type",
        "state", "storeGet", "storeSet", "text",    "screenshot", "quit", "help",  "drawList"};
    return b;
}
}  // namespace

DriverSession::DriverSession(AppOptions defaults) : _defaults(std::move(defaults)) {}

// Closes the host while the audio, renderer and library it was opened with still exist.
DriverSession::~DriverSession() { _host.close(); }

int DriverSession::run(std::istream& in, std::ostream& out) {
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        // A blank line is skipped without an answer, so a client must not wait for one.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // The indent of -1 keeps the answer on one line, and the replace handler swaps invalid
        // UTF-8 for a replacement character where dump would otherwise throw.
        out << handle(line, quit).dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
        // A client on a pipe waits for this answer before it sends more, so it must not stay in
        // the buffer.
        out.flush();
    }
    _host.close();
    return 0;
}

json DriverSession::handle(const std::string& line, bool& quit) {
    return driverAnswer(line, [&](const json& cmd) { return _dispatch(cmd, quit); });
}

// Holds references into the open host, so it is made anew for each command and must not be kept
// across a start.
DriverTarget DriverSession::_target() {
    return DriverTarget{_host.engine(), _host.store(), [this](int n) { _frames(n); },
                        [this] { return _audio.takePlayed(); }};
}

json DriverSession::_dispatch(const json& cmd, bool& quit) {
    const std::string name = cmd["cmd"];
    if (name == "quit") {
        quit = true;
        return ok();
    }
    if (name == "help") {
        json list = json::array();
        for (auto& b : builtins()) list.push_back(b);
        for (auto& [k, v] : Driver::commands())
            if (!builtins().count(k)) list.push_back(k);
        return ok({{"commands", list}});
    }
    if (name == "start") return _start(cmd);
    if (!builtins().count(name) && !isEngineCommand(name)) return fail("unknown command '" + name + "'");
    // A null result means a game is open; anything else is the failed answer of the start and goes
    // back to the caller.
    if (json e = _ensureStarted(); !e.is_null()) return e;
    if (name == "load") return _load(cmd);
    if (name == "advance") return _advance(cmd);
    if (name == "screenshot") return _screenshot(cmd);
    json answer = runEngineCommand(name, cmd, _target());
    if (name == "state" && _gameOver) answer["quit"] = true;
    return answer;
}

json DriverSession::_ensureStarted() {
    if (_host.isOpen()) return nullptr;
    json a = _start(json::object());
    if (a.value("ok", false)) return nullptr;
    return a;
}

json DriverSession::_start(const json& cmd) {
    // The old game goes before the new fields are checked: a start refused for its size, say,
    // leaves no game open, and the next command that needs one starts it with the defaults.
    _host.close();
    _audio.stopAll();
    // Throws away the clips recorded for the previous game, which would otherwise show up in the
    // first state of the new one.
    _audio.takePlayed();
    _gameOver = false;
    // Made at the first start and reused by later ones.
    if (!_library) {
        _library = std::make_unique<ResourceLibrary>(assetDir());
        _renderer = std::make_unique<HeadlessRenderer>(_library.get());
    }
    HostConfig hc;
    hc.library = _library.get();
    hc.assetDir = assetDir();
    hc.dataDirFlag = cmd.contains("dataDir") ? cmd["dataDir"].get<std::string>() : _defaults.dataDir;
    if (cmd.contains("seed"))
        hc.seed = cmd["seed"].get<uint64_t>();
    else
        hc.seed = _defaults.seed;
    hc.width = cmd.value("width", _defaults.width);
    hc.height = cmd.value("height", _defaults.height);
    // Fields of the command have not been through parseSize, so the same limits are applied here.
    if (hc.width < 16 || hc.height < 16 || hc.width > 16384 || hc.height > 16384)
        return fail("width and height must be 16 … 16384");
    hc.lang = cmd.value("lang", _defaults.lang);
    // Another scene folder (tests); pictures, sounds and texts still come from the assets.
    hc.sceneDir = cmd.contains("sceneDir") ? cmd["sceneDir"].get<std::string>() : assetDir() + "/scenes";
    // The driver talks to no game server unless asked: tests choose their peer.
    if (cmd.contains("server")) {
        hc.server = normalizeServer(cmd["server"].get<std::string>());
        if (hc.server.empty())
            return fail("server must be an http:// or https:// address, \"local\" or \"none\"");
    } else {
        hc.server = _defaults.server;
    }
    if (cmd.contains("online")) hc.online = cmd["online"].get<bool>();
    std::string scene = cmd.value("scene", _defaults.scene);
    std::string error;
    std::optional<OpenedNotification> opened;
    if (cmd.contains("openedFromNotification") && !cmd["openedFromNotification"].is_null()) {
        OpenedNotification o;
        if (!parseOpenedNotification(cmd["openedFromNotification"], o, error))
            return fail("openedFromNotification: " + error);
        opened = std::move(o);
    }
    if (!checkSceneFiles(hc.sceneDir, scene, error)) return fail(error);
    if (!_host.open(hc, *_renderer, _audio, error)) return fail(error);
    // Set before the scene loads, so the notification is already there when the scene's first
    // frame runs.
    if (opened && _host.recordingNotifications()) _host.recordingNotifications()->setOpenedWith(opened);
    if (!_host.loadScene(scene, error)) return fail(error);
    _frames(1);  // the scene's first frame: start() has run when the answer comes
    _host.startLocalServer();
    return ok({{"scene", _host.engine().currentSceneName()}, {"dataDir", _host.dataDir()}});
}

void DriverSession::_frames(int n) {
    Engine& e = _host.engine();
    for (int i = 0; i < n; ++i) {
        e.step(kStep);
        // Tested after the step, so the frame in which the game asks to quit is completed and the
        // remaining ones are dropped.
        if (_host.quitRequested()) {
            _gameOver = true;
            break;
        }
    }
}

json DriverSession::_load(const json& cmd) {
    std::string scene = cmd.at("scene");
    std::string error;
    _audio.stopAll();
    if (!_host.loadScene(scene, error)) return fail(error);
    _frames(1);
    return ok({{"scene", _host.engine().currentSceneName()}});
}

json DriverSession::_advance(const json& cmd) {
    int n = 0;
    // "frames" wins over "seconds". Seconds are rounded to the nearest whole step: 0.5 gives 30
    // frames, 0.02 is 1.2 steps and gives 1.
    if (cmd.contains("frames"))
        n = cmd["frames"].get<int>();
    else if (cmd.contains("seconds"))
        n = int(std::lround(cmd["seconds"].get<double>() / kStep));
    else
        return fail("advance needs \"seconds\" or \"frames\"");
    // An hour of game time at most per command.
    if (n < 0 || n > 216000) return fail("advance takes 0 … 216000 frames (one hour)");
    _frames(n);
    // "frames" repeats the number asked for, even when the game quit before reaching it; "quit" is
    // the sign to look for.
    json a = ok({{"frames", n}, {"scene", _host.engine().currentSceneName()}});
    if (_gameOver) a["quit"] = true;
    return a;
}

json DriverSession::_screenshot(const json& cmd) {
    std::string path = cmd.at("path");
    std::string error;
    // No frame is run first, so a change is pictured only as far as earlier commands have advanced
    // the game.
    if (!_host.engine().screenshot(path, error)) return fail(error);
    return ok({{"path", path}});
}

int runDriver(const AppOptions& options, std::istream& in, std::ostream& out) {
    DriverSession s(options);
    return s.run(in, out);
}

}  // namespace tw
