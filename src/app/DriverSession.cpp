#include "app/DriverSession.h"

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

bool isControl(const Node& n) {
    return n.kind() == NodeKind::Button || n.kind() == NodeKind::Toggle || n.kind() == NodeKind::Input;
}

const std::set<std::string>& builtins() {
    static const std::set<std::string> b = {"start",      "load", "advance", "tapCell",  "tap",      "click",
                                            "back",       "type", "state",   "storeGet", "storeSet", "text",
                                            "screenshot", "quit", "help",    "drawList"};
    return b;
}
}  // namespace

DriverSession::DriverSession(AppOptions defaults) : _defaults(std::move(defaults)) {}

DriverSession::~DriverSession() { _host.close(); }

int DriverSession::run(std::istream& in, std::ostream& out) {
    std::string line;
    bool quit = false;
    while (!quit && std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        out << handle(line, quit).dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
        out.flush();
    }
    _host.close();
    return 0;
}

json DriverSession::handle(const std::string& line, bool& quit) {
    json cmd = json::parse(line, nullptr, false);
    if (cmd.is_discarded()) return fail("malformed JSON");
    if (!cmd.is_object() || !cmd.contains("cmd") || !cmd["cmd"].is_string())
        return fail("a command is an object with a \"cmd\" string");
    try {
        json answer = _dispatch(cmd, quit);
        if (!answer.is_object()) answer = json{{"value", answer}};
        if (!answer.contains("ok")) answer["ok"] = true;
        if (answer["ok"] == false && !answer.contains("error")) answer["error"] = "failed";
        return answer;
    } catch (const std::exception& e) {
        // A command with fields of the wrong type lands here; the driver goes on.
        return fail(std::string("bad command: ") + e.what());
    }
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
    if (!builtins().count(name) && !Driver::commands().count(name))
        return fail("unknown command '" + name + "'");
    if (json e = _ensureStarted(); !e.is_null()) return e;
    if (name == "load") return _load(cmd);
    if (name == "advance") return _advance(cmd);
    if (name == "tap") return _tap({cmd.at("x").get<float>(), cmd.at("y").get<float>()});
    if (name == "tapCell") return _tapCell(cmd);
    if (name == "click") return _click(cmd);
    if (name == "back") {
        _host.engine().input().back();
        _frames(1);
        return ok({{"scene", _host.engine().currentSceneName()}});
    }
    if (name == "type") return _type(cmd);
    if (name == "state") return _state();
    if (name == "storeGet") return _storeGet(cmd);
    if (name == "storeSet") return _storeSet(cmd);
    if (name == "text") return _text(cmd);
    if (name == "screenshot") return _screenshot(cmd);
    if (name == "drawList") return _drawList();
    return Driver::commands().at(name)(cmd);
}

json DriverSession::_ensureStarted() {
    if (_host.isOpen()) return nullptr;
    json a = _start(json::object());
    if (a.value("ok", false)) return nullptr;
    return a;
}

json DriverSession::_start(const json& cmd) {
    _host.close();
    _audio.stopAll();
    _audio.takePlayed();
    _gameOver = false;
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
    if (cmd.contains("frames"))
        n = cmd["frames"].get<int>();
    else if (cmd.contains("seconds"))
        n = int(std::lround(cmd["seconds"].get<double>() / kStep));
    else
        return fail("advance needs \"seconds\" or \"frames\"");
    // An hour of game time at most per command.
    if (n < 0 || n > 216000) return fail("advance takes 0 … 216000 frames (one hour)");
    _frames(n);
    json a = ok({{"frames", n}, {"scene", _host.engine().currentSceneName()}});
    if (_gameOver) a["quit"] = true;
    return a;
}

json DriverSession::_tap(Vec2 px) {
    Engine& e = _host.engine();
    if (px.x < 0 || px.y < 0 || px.x >= e.screenWidth() || px.y >= e.screenHeight())
        return fail("the point is off the screen");
    e.input().pointerDown(px);
    e.input().pointerUp(px);
    _frames(1);
    return ok({{"scene", e.currentSceneName()}});
}

json DriverSession::_tapCell(const json& cmd) {
    int row = cmd.at("row"), col = cmd.at("col");
    const auto& locate = Driver::cellLocator();
    if (!locate) return fail("no board in this scene");
    auto w = locate(row, col);
    if (!w) return fail("no tile at row " + std::to_string(row) + ", column " + std::to_string(col));
    Vec2 px = _host.engine().camera().worldToScreen(*w);
    json a = _tap(px);
    if (a.value("ok", false)) {
        a["x"] = px.x;
        a["y"] = px.y;
    }
    return a;
}

Node* DriverSession::_findControl(const std::string& name) {
    Engine& e = _host.engine();
    Node* n = e.scene().find(name);
    return n ? n : e.persistentScene().find(name);
}

Node* DriverSession::_findHandlerControl(const std::string& handler) {
    Engine& e = _host.engine();
    Node* found = nullptr;
    Node* hidden = nullptr;
    auto look = [&](Node& n) {
        if (found || n.onClickName() != handler) return;
        if (n.isVisible())
            found = &n;
        else if (!hidden)
            hidden = &n;
    };
    e.scene().forEach(look);
    if (!found) e.persistentScene().forEach(look);
    return found ? found : hidden;
}

json DriverSession::_click(const json& cmd) {
    const bool byHandler = cmd.contains("handler") && !cmd.contains("name");
    std::string name = byHandler ? cmd.at("handler").get<std::string>() : cmd.at("name").get<std::string>();
    Node* n = byHandler ? _findHandlerControl(name) : _findControl(name);
    if (!n) return fail(byHandler ? "no control calls '" + name + "'" : "no control named '" + name + "'");
    name = n->name();
    if (!n->isVisible()) return fail("'" + name + "' is hidden");
    if (isControl(*n) && !n->interactable()) return fail("'" + name + "' is disabled");
    if (!isControl(*n) && n->onClickName().empty()) return fail("'" + name + "' is not a control");
    n->click();
    _frames(1);
    return ok({{"scene", _host.engine().currentSceneName()}});
}

json DriverSession::_type(const json& cmd) {
    std::string name = cmd.at("name");
    std::string text = cmd.at("text");
    Node* n = _findControl(name);
    if (!n || n->kind() != NodeKind::Input) return fail("no text input named '" + name + "'");
    if (!n->isVisible()) return fail("'" + name + "' is hidden");
    if (!n->interactable()) return fail("'" + name + "' is disabled");
    // Through the input path, as typing would: focus, clear, then the text (the limit applies).
    Engine& e = _host.engine();
    e.input().focus(n);
    n->setText("");
    e.input().text(text);
    _frames(1);
    return ok({{"text", n->text()}});
}

json DriverSession::_state() {
    Engine& e = _host.engine();
    json s = ok();
    s["scene"] = e.currentSceneName();
    s["timeScale"] = e.timeScale();
    s["time"] = e.time().time();
    s["screen"] = {{"width", e.screenWidth()}, {"height", e.screenHeight()}};
    json controls = json::object();
    auto add = [&](Node& n) {
        if (n.space() != Space::UI || n.name().empty() || n.kind() == NodeKind::Empty) return;
        if (controls.contains(n.name())) return;  // template copies share names: the first counts
        json c{{"visible", n.isVisible()}, {"kind", std::string(kindName(n.kind()))}};
        c["enabled"] = n.interactable();
        if (n.kind() == NodeKind::Label || n.kind() == NodeKind::Button || n.kind() == NodeKind::Input ||
            n.kind() == NodeKind::Toggle || !n.text().empty())
            c["text"] = n.plainText();
        if (n.kind() == NodeKind::Toggle) c["on"] = n.isOn();
        if (n.kind() == NodeKind::Image && !n.sprite().empty()) c["sprite"] = n.sprite();
        controls[n.name()] = std::move(c);
    };
    e.scene().forEach(add);
    e.persistentScene().forEach(add);
    s["controls"] = std::move(controls);
    s["sounds"] = _audio.takePlayed();
    for (auto& [field, fn] : Driver::stateProviders()) {
        if (s.contains(field)) continue;
        json v = fn();
        if (!v.is_null()) s[field] = std::move(v);
    }
    if (_gameOver) s["quit"] = true;
    return s;
}

json DriverSession::_storeGet(const json& cmd) {
    std::string key = cmd.at("key");
    std::string type = cmd.value("type", "int");
    KeyValueStore& st = _host.store();
    bool exists = st.hasKey(key);
    if (type == "int") return ok({{"key", key}, {"value", st.getInt(key, 0)}, {"exists", exists}});
    if (type == "string") return ok({{"key", key}, {"value", st.getString(key, "")}, {"exists", exists}});
    return fail("type must be \"int\" or \"string\"");
}

json DriverSession::_storeSet(const json& cmd) {
    std::string key = cmd.at("key");
    if (!cmd.contains("value")) return fail("storeSet needs a value");
    const json& v = cmd["value"];
    KeyValueStore& st = _host.store();
    // The store's setters return once the value is durable.
    if (v.is_number_integer()) {
        int64_t x = v.get<int64_t>();
        if (x < INT32_MIN || x > INT32_MAX) return fail("integers are 32-bit");
        st.setInt(key, int32_t(x));
    } else if (v.is_boolean()) {
        st.setInt(key, v.get<bool>() ? 1 : 0);
    } else if (v.is_string()) {
        st.setString(key, v.get<std::string>());
    } else {
        return fail("value must be an integer or a string");
    }
    return ok({{"key", key}});
}

json DriverSession::_text(const json& cmd) {
    std::string key = cmd.at("key");
    const auto& src = Driver::textSource();
    if (!src) return fail("no text service in this scene");
    auto t = src(key);
    if (!t) return fail("no text service in this scene");
    return ok({{"key", key}, {"text", *t}});
}

json DriverSession::_screenshot(const json& cmd) {
    std::string path = cmd.at("path");
    std::string error;
    if (!_host.engine().screenshot(path, error)) return fail(error);
    return ok({{"path", path}});
}

json DriverSession::_drawList() {
    DrawList list;
    _host.engine().buildDrawList(list);
    static const char* types[] = {"shape", "picture", "text", "line"};
    json cmds = json::array();
    for (auto& c : list.cmds) {
        json j{{"type", types[int(c.type)]},
               {"rect", {c.rect.x, c.rect.y, c.rect.w, c.rect.h}},
               {"color", formatColor(c.color)}};
        if (Node* n = _host.engine().scene().findById(c.nodeId)) j["name"] = n->name();
        if (!c.sprite.empty()) j["sprite"] = c.sprite;
        if (c.type == DrawCmd::Type::Text) {
            std::string t;
            for (auto& sp : c.spans) t += sp.text;
            j["text"] = t;
        }
        cmds.push_back(std::move(j));
    }
    return ok({{"commands", cmds}});
}

int runDriver(const AppOptions& options, std::istream& in, std::ostream& out) {
    DriverSession s(options);
    return s.run(in, out);
}

}  // namespace tw
