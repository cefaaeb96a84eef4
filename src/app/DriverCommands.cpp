/*
 * Carries out the driver's JSON commands on a running engine and builds their JSON answers.
 * driverAnswer parses a line, hands the object to the given dispatch function and completes the
 * envelope of what comes back. runEngineCommand picks the handler by name, falling back to the
 * commands registered with Driver. Handlers that act on the game run one frame through the target
 * before they answer, so the answer shows the effect. Required fields are read with at(), whose
 * exceptions driverAnswer turns into failed answers.
 */
#include "app/DriverCommands.h"

#include <climits>
#include <optional>
#include <set>

#include "engine/Driver.h"
#include "engine/DrawList.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/SceneBuilder.h"

namespace tw {

using nlohmann::json;

json driverOk(json fields) {
    fields["ok"] = true;
    return fields;
}

namespace {
json cmdOk(json fields = json::object()) { return driverOk(std::move(fields)); }
json cmdFail(const std::string& e) { return Driver::error(e); }

// click applies the disabled check to these kinds only; a node of another kind can still be
// clicked when it has a click handler.
bool isControl(const Node& n) {
    return n.kind() == NodeKind::Button || n.kind() == NodeKind::Toggle || n.kind() == NodeKind::Input;
}

// Keep this list in step with the names tested in runEngineCommand: isEngineCommand answers from
// it, and DriverSession asks there before it dispatches a name outside its own list.
const std::set<std::string>& engineCommands() {
    static const std::set<std::string> b = {"tapCell", "cellPoint", "tap",      "click", "back",    "type",
                                            "state",   "storeGet",  "storeSet", "text",  "drawList"};
    return b;
}

json tap(const DriverTarget& t, Vec2 px) {
    Engine& e = t.engine;
    // The far edges are outside: on a screen 1280 wide, x = 1279.5 is accepted and x = 1280 is
    // refused.
    if (px.x < 0 || px.y < 0 || px.x >= e.screenWidth() || px.y >= e.screenHeight())
        return cmdFail("the point is off the screen");
    // Press and release go in at the same pixel before any frame runs, so no movement comes
    // between them.
    e.input().pointerDown(px);
    e.input().pointerUp(px);
    t.frames(1);
    return cmdOk({{"scene", e.currentSceneName()}});
}

// The screen pixel of the tile standing for a cell; an error answer in `failure` when none does.
std::optional<Vec2> cellScreenPoint(const DriverTarget& t, const json& cmd, json& failure) {
    int row = cmd.at("row"), col = cmd.at("col");
    const auto& locate = Driver::cellLocator();
    if (!locate) {
        failure = cmdFail("no board in this scene");
        return std::nullopt;
    }
    auto w = locate(row, col);
    if (!w) {
        failure = cmdFail("no tile at row " + std::to_string(row) + ", column " + std::to_string(col));
        return std::nullopt;
    }
    // The pixel is not checked against the screen here. tapCell gets that check from tap, while
    // cellPoint reports the point as it is.
    return t.engine.camera().worldToScreen(*w);
}

// Where tapCell would tap, without tapping: for a test that touches the screen itself.
json cellPoint(const DriverTarget& t, const json& cmd) {
    json failure;
    auto px = cellScreenPoint(t, cmd, failure);
    if (!px) return failure;
    return cmdOk({{"x", px->x}, {"y", px->y}});
}

json tapCell(const DriverTarget& t, const json& cmd) {
    json failure;
    auto at = cellScreenPoint(t, cmd, failure);
    if (!at) return failure;
    Vec2 px = *at;
    json a = tap(t, px);
    // The pixel is added only when the tap went through; a refused tap returns its error
    // unchanged.
    if (a.value("ok", false)) {
        a["x"] = px.x;
        a["y"] = px.y;
    }
    return a;
}

// The current scene is searched first, so its node hides one of the same name in the persistent
// scene.
Node* findControl(const DriverTarget& t, const std::string& name) {
    Engine& e = t.engine;
    Node* n = e.scene().find(name);
    return n ? n : e.persistentScene().find(name);
}

// The first visible control whose click calls `handler` (else a hidden one, to say so).
Node* findHandlerControl(const DriverTarget& t, const std::string& handler) {
    Engine& e = t.engine;
    Node* found = nullptr;
    Node* hidden = nullptr;
    auto look = [&](Node& n) {
        // forEach visits the remaining nodes even after a match, so this test keeps the first one
        // found.
        if (found || n.onClickName() != handler) return;
        if (n.isVisible())
            found = &n;
        else if (!hidden)
            hidden = &n;
    };
    e.scene().forEach(look);
    // A hidden match in the current scene does not end the search: a visible one in the persistent
    // scene is still preferred.
    if (!found) e.persistentScene().forEach(look);
    return found ? found : hidden;
}

// Handlers are bound as "Owner.ClickName"; a bare "ClickName" stands for the one handler of the
// scene that ends with it. Several such handlers: none is guessed, and all are listed.
std::set<std::string> handlersEndingWith(const DriverTarget& t, const std::string& bare) {
    // A set, so that several nodes bound to the same handler count as one name and do not make it
    // ambiguous.
    std::set<std::string> names;
    const std::string tail = "." + bare;
    auto look = [&](Node& n) {
        const std::string& h = n.onClickName();
        // With bare "Play" the tail is ".Play": "Title.Play" matches, "Title.Replay" does not
        // because of the dot, and ".Play" alone does not because the owner must not be empty.
        if (h.size() > tail.size() && h.compare(h.size() - tail.size(), tail.size(), tail) == 0)
            names.insert(h);
    };
    t.engine.scene().forEach(look);
    t.engine.persistentScene().forEach(look);
    return names;
}

json click(const DriverTarget& t, const json& cmd) {
    // When both fields are given, "name" wins. With neither, at("name") throws and the command is
    // answered as bad.
    const bool byHandler = cmd.contains("handler") && !cmd.contains("name");
    std::string name = byHandler ? cmd.at("handler").get<std::string>() : cmd.at("name").get<std::string>();
    Node* n = byHandler ? findHandlerControl(t, name) : findControl(t, name);
    // The short form is tried only after an exact match failed, and only for a name without a dot.
    if (!n && byHandler && name.find('.') == std::string::npos) {
        const std::set<std::string> full = handlersEndingWith(t, name);
        if (full.size() == 1) n = findHandlerControl(t, *full.begin());
        if (full.size() > 1) {
            std::string list;
            for (const auto& h : full) list += (list.empty() ? "" : ", ") + h;
            return cmdFail("'" + name + "' may mean " + list + ": name the handler whole");
        }
    }
    if (!n) return cmdFail(byHandler ? "no control calls '" + name + "'" : "no control named '" + name + "'");
    // From here on the messages name the node that was found, not the handler it was looked up by.
    name = n->name();
    if (!n->isVisible()) return cmdFail("'" + name + "' is hidden");
    if (isControl(*n) && !n->interactable()) return cmdFail("'" + name + "' is disabled");
    if (!isControl(*n) && n->onClickName().empty()) return cmdFail("'" + name + "' is not a control");
    // The click goes straight to the node instead of through a pixel, so it needs no position on
    // the screen.
    n->click();
    t.frames(1);
    return cmdOk({{"scene", t.engine.currentSceneName()}});
}

json type(const DriverTarget& t, const json& cmd) {
    std::string name = cmd.at("name");
    std::string text = cmd.at("text");
    Node* n = findControl(t, name);
    if (!n || n->kind() != NodeKind::Input) return cmdFail("no text input named '" + name + "'");
    if (!n->isVisible()) return cmdFail("'" + name + "' is hidden");
    if (!n->interactable()) return cmdFail("'" + name + "' is disabled");
    // Through the input path, as typing would: focus, clear, then the text (the limit applies).
    Engine& e = t.engine;
    e.input().focus(n);
    n->setText("");
    e.input().text(text);
    t.frames(1);
    // The text is read back from the node, so the caller sees what the input kept, which can
    // differ from what was sent.
    return cmdOk({{"text", n->text()}});
}

json state(const DriverTarget& t) {
    Engine& e = t.engine;
    json s = cmdOk();
    s["scene"] = e.currentSceneName();
    s["timeScale"] = e.timeScale();
    s["time"] = e.time().time();
    s["screen"] = {{"width", e.screenWidth()}, {"height", e.screenHeight()}};
    json controls = json::object();
    auto add = [&](Node& n) {
        // Leaves out nodes in world space, nodes without a name, which could not be addressed, and
        // empty nodes that serve as mere containers.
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
    // Same order as findControl, so where both scenes share a name, the state listed is that of
    // the node a command by name would reach.
    e.scene().forEach(add);
    e.persistentScene().forEach(add);
    s["controls"] = std::move(controls);
    if (t.takeSounds) s["sounds"] = t.takeSounds();
    for (auto& [field, fn] : Driver::stateProviders()) {
        // A provider cannot replace a field set above or by an earlier provider, and one that
        // returns null adds nothing.
        if (s.contains(field)) continue;
        json v = fn();
        if (!v.is_null()) s[field] = std::move(v);
    }
    return s;
}

json storeGet(const DriverTarget& t, const json& cmd) {
    std::string key = cmd.at("key");
    std::string type = cmd.value("type", "int");
    KeyValueStore& st = t.store;
    // Tells a stored 0 or empty string from the default that the getters return for an absent key.
    bool exists = st.hasKey(key);
    if (type == "int") return cmdOk({{"key", key}, {"value", st.getInt(key, 0)}, {"exists", exists}});
    if (type == "string") return cmdOk({{"key", key}, {"value", st.getString(key, "")}, {"exists", exists}});
    return cmdFail("type must be \"int\" or \"string\"");
}

json storeSet(const DriverTarget& t, const json& cmd) {
    std::string key = cmd.at("key");
    if (!cmd.contains("value")) return cmdFail("storeSet needs a value");
    const json& v = cmd["value"];
    KeyValueStore& st = t.store;
    // The store's setters return once the value is durable.
    if (v.is_number_integer()) {
        int64_t x = v.get<int64_t>();
        // The value is read as 64 bits first so the range can be tested before narrowing:
        // 2147483647 is stored, 2147483648 is refused.
        if (x < INT32_MIN || x > INT32_MAX) return cmdFail("integers are 32-bit");
        st.setInt(key, int32_t(x));
    } else if (v.is_boolean()) {
        // Booleans are kept as the integers 1 and 0, so storeGet reads them back with its default
        // type "int".
        st.setInt(key, v.get<bool>() ? 1 : 0);
    } else if (v.is_string()) {
        st.setString(key, v.get<std::string>());
    } else {
        return cmdFail("value must be an integer or a string");
    }
    return cmdOk({{"key", key}});
}

json text(const json& cmd) {
    std::string key = cmd.at("key");
    const auto& src = Driver::textSource();
    if (!src) return cmdFail("no text service in this scene");
    // A source can be set and still have no answer; an empty result is reported like an absent
    // source.
    auto t = src(key);
    if (!t) return cmdFail("no text service in this scene");
    return cmdOk({{"key", key}, {"text", *t}});
}

json drawList(const DriverTarget& t) {
    DrawList list;
    t.engine.buildDrawList(list);
    // Indexed by the value of DrawCmd::Type, so the order must follow that enum, and a new type
    // needs an entry here.
    static const char* types[] = {"shape", "picture", "text", "line"};
    json cmds = json::array();
    for (auto& c : list.cmds) {
        json j{{"type", types[int(c.type)]},
               {"rect", {c.rect.x, c.rect.y, c.rect.w, c.rect.h}},
               {"color", formatColor(c.color)}};
        // Only the current scene is searched, so a command whose node id is not found there is
        // listed without a name.
        if (Node* n = t.engine.scene().findById(c.nodeId)) j["name"] = n->name();
        if (!c.sprite.empty()) j["sprite"] = c.sprite;
        if (c.type == DrawCmd::Type::Text) {
            std::string t;
            // A text command holds its string in spans; joined, they give the whole text without
            // the styling.
            for (auto& sp : c.spans) t += sp.text;
            j["text"] = t;
        }
        cmds.push_back(std::move(j));
    }
    return cmdOk({{"commands", cmds}});
}

}  // namespace

bool isEngineCommand(const std::string& name) {
    return engineCommands().count(name) || Driver::commands().count(name);
}

json runEngineCommand(const std::string& name, const json& cmd, const DriverTarget& t) {
    if (name == "tap") return tap(t, {cmd.at("x").get<float>(), cmd.at("y").get<float>()});
    if (name == "tapCell") return tapCell(t, cmd);
    if (name == "cellPoint") return cellPoint(t, cmd);
    if (name == "click") return click(t, cmd);
    if (name == "back") {
        t.engine.input().back();
        t.frames(1);
        return cmdOk({{"scene", t.engine.currentSceneName()}});
    }
    if (name == "type") return type(t, cmd);
    if (name == "state") return state(t);
    if (name == "storeGet") return storeGet(t, cmd);
    if (name == "storeSet") return storeSet(t, cmd);
    if (name == "text") return text(cmd);
    if (name == "drawList") return drawList(t);
    auto it = Driver::commands().find(name);
    // Registered commands come last, so one that shares a name with a command above is not reached
    // from here.
    if (it == Driver::commands().end()) return cmdFail("unknown command '" + name + "'");
    return it->second(cmd);
}

json driverAnswer(const std::string& line, const std::function<json(const json&)>& dispatch) {
    // With exceptions switched off, bad input gives a discarded value instead of a throw.
    json cmd = json::parse(line, nullptr, false);
    if (cmd.is_discarded()) return cmdFail("malformed JSON");
    if (!cmd.is_object() || !cmd.contains("cmd") || !cmd["cmd"].is_string())
        return cmdFail("a command is an object with a \"cmd\" string");
    try {
        json answer = dispatch(cmd);
        // A handler may return a bare value: 5 becomes {"value": 5, "ok": true}. An "ok" set by
        // the handler is kept, and a false one without a reason gets the error "failed".
        if (!answer.is_object()) answer = json{{"value", answer}};
        if (!answer.contains("ok")) answer["ok"] = true;
        if (answer["ok"] == false && !answer.contains("error")) answer["error"] = "failed";
        return answer;
    } catch (const std::exception& e) {
        // A command with fields of the wrong type lands here; the driver goes on.
        return cmdFail(std::string("bad command: ") + e.what());
    }
}

}  // namespace tw
