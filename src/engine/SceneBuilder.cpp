/*
 * Turns JSON object definitions into the nodes of a scene. buildAll() works through a scene's
 * top-level objects in rounds and gives each one to build(), where _build() makes the node,
 * applies its fields, attaches its controllers and recurses into the children. Nodes with
 * controllers gather in _built until wakeControllers() empties it, so waking is a separate step
 * after building. The readers here convert JSON values without testing their types, so a
 * definition has to pass checkObjectDef() first. checkHandlers() asks the scene which handlers are
 * bound, so it gives a useful answer only after the controllers have bound theirs.
 */
#include "engine/SceneBuilder.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <map>

#include "engine/Controller.h"
#include "engine/Engine.h"
#include "engine/NodeRuntime.h"
#include "engine/Scene.h"
#include "engine/SceneFile.h"

namespace tw {

using nlohmann::json;

// "group" is a second name for "empty", so kindName() gives "empty" back for it. A name missing
// from the map becomes an Empty without an error; for scene files kinds() in SceneFile.cpp refuses
// it earlier, so the two lists must hold the same names.
NodeKind kindFromName(const std::string& k) {
    static const std::map<std::string, NodeKind> m = {
        {"empty", NodeKind::Empty},   {"group", NodeKind::Empty},   {"panel", NodeKind::Panel},
        {"label", NodeKind::Label},   {"button", NodeKind::Button}, {"toggle", NodeKind::Toggle},
        {"image", NodeKind::Image},   {"bar", NodeKind::Bar},       {"input", NodeKind::Input},
        {"sprite", NodeKind::Sprite}, {"line", NodeKind::Line},     {"audio", NodeKind::Audio}};
    auto it = m.find(k);
    return it == m.end() ? NodeKind::Empty : it->second;
}

const char* kindName(NodeKind k) {
    switch (k) {
        case NodeKind::Empty:
            return "empty";
        case NodeKind::Panel:
            return "panel";
        case NodeKind::Label:
            return "label";
        case NodeKind::Button:
            return "button";
        case NodeKind::Toggle:
            return "toggle";
        case NodeKind::Image:
            return "image";
        case NodeKind::Bar:
            return "bar";
        case NodeKind::Input:
            return "input";
        case NodeKind::Sprite:
            return "sprite";
        case NodeKind::Line:
            return "line";
        case NodeKind::Audio:
            return "audio";
    }
    // Reached only by a value that matches no case above; a new kind needs its own case or it is
    // reported as "empty".
    return "empty";
}

namespace {

// Decides the space of a top-level object that names none: these kinds go to the UI, while
// empties, sprites, lines and audio go to the world.
bool isUiKind(NodeKind k) {
    switch (k) {
        case NodeKind::Panel:
        case NodeKind::Label:
        case NodeKind::Button:
        case NodeKind::Toggle:
        case NodeKind::Image:
        case NodeKind::Bar:
        case NodeKind::Input:
            return true;
        default:
            return false;
    }
}

// Needs an array with at least two numbers, which isVec2() has tested for checked definitions.
Vec2 vec(const json& v) { return {v[0].get<float>(), v[1].get<float>()}; }

// Gives a point as fractions of a rectangle with y growing downwards: "top-right" is {1, 0} and
// "bottom" is {0.5, 1}. An array is taken as it stands, without clamping to 0..1. An unknown name
// falls back to the centre.
Vec2 anchorPoint(const json& v) {
    if (v.is_array()) return vec(v);
    static const std::map<std::string, Vec2> m = {
        {"top-left", {0, 0}},    {"top", {0.5f, 0}},       {"top-right", {1, 0}},
        {"left", {0, 0.5f}},     {"center", {0.5f, 0.5f}}, {"right", {1, 0.5f}},
        {"bottom-left", {0, 1}}, {"bottom", {0.5f, 1}},    {"bottom-right", {1, 1}}};
    auto it = m.find(v.get<std::string>());
    return it == m.end() ? Vec2{0.5f, 0.5f} : it->second;
}

// Changes only what d names, so it can run a second time over a finished placement to lay the
// "tall" fields on top. The order of the steps sets which field wins: "anchor" fills both anchors
// and the pivot, the more exact fields then replace parts of that, and "fill" overrides the
// anchors last.
void applyPlacement(UiPlacement& p, const json& d, NodeKind k) {
    if (d.contains("anchor")) {
        p.anchorMin = p.anchorMax = anchorPoint(d["anchor"]);
        p.pivot = p.anchorMin;
        // A bar keeps its pivot on the left edge: with anchor "center" the pivot becomes {0, 0.5}
        // instead of {0.5, 0.5}.
        if (k == NodeKind::Bar && !d.contains("pivot")) p.pivot = {0, p.pivot.y};
    }
    if (d.contains("anchorMin")) p.anchorMin = vec(d["anchorMin"]);
    if (d.contains("anchorMax")) p.anchorMax = vec(d["anchorMax"]);
    if (d.contains("pivot")) p.pivot = anchorPoint(d["pivot"]);
    // Only the anchors are stretched; pivot, margins and size stay as they are. A false value does
    // not undo a stretch set earlier.
    if (d.value("fill", false)) {
        p.anchorMin = {0, 0};
        p.anchorMax = {1, 1};
    }
    if (d.contains("margin")) {
        auto& m = d["margin"];
        p.marginLeft = m[0];
        p.marginTop = m[1];
        p.marginRight = m[2];
        p.marginBottom = m[3];
    }
    if (d.contains("pos")) p.pos = vec(d["pos"]);
    if (d.contains("size")) p.size = vec(d["size"]);
}

// Text that parseColor() cannot read gives white instead of an error.
Color color(const json& v) { return parseColor(v.get<std::string>()).value_or(Color::white()); }

// Starting size per kind, which a "size" field replaces. Images and empties take the last case,
// 100 by 100.
Vec2 defaultUiSize(NodeKind k) {
    switch (k) {
        case NodeKind::Panel:
            return {600, 400};
        case NodeKind::Label:
            return {320, 48};
        case NodeKind::Button:
            return {220, 64};
        case NodeKind::Toggle:
            return {48, 48};
        case NodeKind::Input:
            return {360, 56};
        case NodeKind::Bar:
            return {228, 20};
        default:
            return {100, 100};
    }
}

// Fields missing from the definition keep the defaults of AnimationState, except duration and
// next, which are set to 0 and to an empty name. That next names an existing state is tested by
// checkStates(), not here.
AnimationState parseState(const json& st) {
    AnimationState s;
    if (st.contains("tint")) s.tint = color(st["tint"]);
    if (st.contains("scale")) s.scale = st["scale"].get<float>();
    if (st.contains("alpha")) s.alpha = st["alpha"].get<float>();
    if (st.contains("from")) {
        auto& f = st["from"];
        if (f.contains("scale")) s.fromScale = f["scale"].get<float>();
        if (f.contains("alpha")) s.fromAlpha = f["alpha"].get<float>();
    }
    s.duration = st.value("duration", 0.0f);
    s.next = st.value("next", std::string());
    // Once "pulse" is present all four numbers are written, and those it leaves out become 0.
    if (st.contains("pulse")) {
        s.pulseAmount = st["pulse"].value("amount", 0.0f);
        s.pulsePeriod = st["pulse"].value("period", 0.0f);
        s.pulseRate = st["pulse"].value("rate", 0.0f);
        s.pulseCycles = st["pulse"].value("cycles", 0.0f);
    }
    if (st.contains("colors"))
        for (auto& [k, v] : st["colors"].items()) s.colors[k] = color(v);
    return s;
}

}  // namespace

// Runs once on a fresh node, before its controllers and children exist. For placement, image and
// text the defaults of the kind are set first and the definition's fields after them, so a field
// in the definition wins.
void SceneBuilder::apply(Node& n, const json& d) {
    NodeKind k = n.kind();
    if (d.contains("tag")) n.setTag(d["tag"]);
    if (d.contains("active")) n.setActive(d["active"].get<bool>());
    if (d.contains("props")) n.setProps(d["props"]);
    if (d.contains("scale")) {
        auto& s = d["scale"];
        // One number scales both axes: 2 gives {2, 2}, while [2, 1] is taken as written.
        n.setScale(s.is_number() ? Vec2{s.get<float>(), s.get<float>()} : vec(s));
    }
    if (d.contains("rotation")) n.setRotation(d["rotation"].get<float>());
    if (d.contains("order")) n.setOrder(d["order"].get<int>());

    // In UI space pos and size go into the placement; in the world they are set on the node
    // itself, and anchors, margins and "tall" are not read.
    if (n.space() == Space::UI) {
        UiPlacement& p = n.placement();
        // Set before applyPlacement(), which would otherwise have its "size" overwritten by the
        // default.
        p.size = defaultUiSize(k);
        // The test is for the presence of "fill", not its value, so "fill": false keeps a group
        // from being stretched by default.
        if (k == NodeKind::Empty && !d.contains("size") && !d.contains("fill")) {
            // A UI group without a size spans its parent, so anchors inside it follow the screen.
            p.anchorMin = {0, 0};
            p.anchorMax = {1, 1};
        }
        // Covers a bar without an anchor; when there is one, applyPlacement() sets the pivot again
        // and keeps x at 0.
        if (k == NodeKind::Bar) p.pivot = {0, 0.5f};
        applyPlacement(p, d, k);
        // A tall screen starts from the same placement and changes only what it names.
        if (d.contains("tall")) {
            // Copied after the base fields are in, so a "tall" part with only "pos" keeps the base
            // anchors, margins and size. An anchor in the "tall" part also resets the pivot, even
            // one the base names, unless the "tall" part has a pivot of its own.
            UiPlacement tall = p;
            applyPlacement(tall, d["tall"], k);
            tall.zoom = d["tall"].value("scale", 1.0f);
            n.tallPlacement() = tall;
        }
    } else {
        if (d.contains("pos")) n.setPosition(vec(d["pos"]));
        if (d.contains("size")) n.setSize(vec(d["size"]));
    }

    // The look is copied, changed and written back whole by setImageLook(), so properties that no
    // line here touches keep their values.
    ImageLook img = n.image();
    switch (k) {
        case NodeKind::Panel:
            img.color = {255, 255, 255, 235};
            break;
        case NodeKind::Button:
            img.color = {250, 250, 250, 255};
            break;
        case NodeKind::Toggle:
            img.color = {245, 245, 245, 255};
            break;
        case NodeKind::Input:
            img.color = {255, 255, 255, 255};
            break;
        case NodeKind::Bar:
            img.color = {76, 175, 80, 255};
            break;
        default:
            break;
    }
    if (k == NodeKind::Button || k == NodeKind::Input || k == NodeKind::Toggle) img.radius = 8;
    if (d.contains("sprite")) img.sprite = d["sprite"];
    // On a label "color" means the text, which is handled with the text look below, and the
    // background is not filled.
    if (k == NodeKind::Label) {
        img.hasFill = false;
    } else if (d.contains("color")) {
        img.color = color(d["color"]);
    }
    if (d.contains("radius")) img.radius = d["radius"];
    if (d.contains("border")) img.border = color(d["border"]);
    if (d.contains("borderWidth")) img.borderWidth = d["borderWidth"];
    if (d.contains("preserveAspect")) img.preserveAspect = d["preserveAspect"];
    if (d.value("noFill", false)) img.hasFill = false;
    n.setImageLook(img);

    TextLook t = n.textLook();
    if (k == NodeKind::Label && d.contains("color")) t.color = color(d["color"]);
    if (k == NodeKind::Toggle) t.hAlign = HAlign::Left;
    if (k == NodeKind::Input) t.hAlign = HAlign::Left;
    if (d.contains("text")) t.text = d["text"];
    if (d.contains("fontSize")) t.fontSize = d["fontSize"];
    if (d.contains("minFontSize")) t.minFontSize = d["minFontSize"];
    // Read after "color", so on a label with both fields textColor wins.
    if (d.contains("textColor")) t.color = color(d["textColor"]);
    if (d.contains("align")) {
        std::string a = d["align"];
        // Whatever is neither "left" nor "right" is centred; checkType() lets only "center"
        // through besides those two.
        t.hAlign = a == "left" ? HAlign::Left : a == "right" ? HAlign::Right : HAlign::Center;
    }
    if (d.contains("valign")) {
        std::string a = d["valign"];
        t.vAlign = a == "top" ? VAlign::Top : a == "bottom" ? VAlign::Bottom : VAlign::Middle;
    }
    if (d.contains("wrap")) t.wrap = d["wrap"];
    if (d.contains("bold")) t.bold = d["bold"];
    if (d.contains("richText")) t.richText = d["richText"];
    n.setTextLook(t);
    if (d.contains("strKey")) n.setStrKey(d["strKey"]);

    if (d.contains("onClick")) n.setOnClickBinding(d["onClick"], d.value("args", json::array()));
    if (d.contains("onSubmit")) n.setOnSubmitBinding(d["onSubmit"]);
    if (d.contains("interactable")) n.setInteractable(d["interactable"]);
    if (d.contains("disabledColor")) {
        n.runtime().hasDisabledColor = true;
        n.runtime().disabledColor = color(d["disabledColor"]);
    }
    if (d.contains("isOn")) n.setIsOn(d["isOn"]);
    if (d.contains("checkColor")) n.runtime().checkColor = color(d["checkColor"]);
    if (d.contains("placeholder")) n.setPlaceholder(d["placeholder"]);
    if (d.contains("password")) n.setPassword(d["password"]);
    if (d.contains("maxLength")) n.setMaxLength(d["maxLength"]);
    if (d.contains("autocomplete")) n.setAutocomplete(d["autocomplete"]);
    if (d.contains("nextInput")) n.setNextInput(d["nextInput"]);
    if (d.contains("modal")) n.setModal(d["modal"]);

    // The points are set even when the field is missing, which gives the line an empty list.
    if (k == NodeKind::Line) {
        std::vector<Vec2> pts;
        if (d.contains("points"))
            for (auto& p : d["points"]) pts.push_back(vec(p));
        n.setLinePoints(std::move(pts));
        if (d.contains("width")) n.setLineWidth(d["width"]);
        if (d.contains("color")) n.setLineColor(color(d["color"]));
    }
    // A node of another kind gets audio too as soon as it names a clip. An audio node without a
    // clip still gets its settings, with an empty clip name.
    if (k == NodeKind::Audio || d.contains("clip")) {
        AudioLook a;
        a.clip = d.value("clip", std::string{});
        a.volume = d.value("volume", 1.0f);
        a.loop = d.value("loop", false);
        n.setAudio(a);
    }
    // The states are only registered here; _build() starts the initial one later.
    if (d.contains("states"))
        for (auto& [name, st] : d["states"].items()) n.addState(name, parseState(st));
}

Node* SceneBuilder::build(const json& d, Node* parent, std::string& error) {
    // The file name serves error messages only. The reader stamps "_file" on top-level objects and
    // templates, not on nested children, so _build() hands the name down through the recursion.
    return _build(d, parent, d.value("_file", _scene.file()), error);
}

// Definitions were checked when the files were read.
Node* SceneBuilder::_build(const json& d, Node* parent, const std::string& file, std::string& error) {
    NodeKind kind = kindFromName(d["kind"]);
    Space space;
    // The parent decides first: a button under a world node is a world node too, whatever its own
    // "space" says. "space" counts only at the top level, and the kind decides when that is
    // missing.
    if (parent)
        space = parent->space();
    else if (d.contains("space"))
        space = d["space"] == "ui" ? Space::UI : Space::World;
    else
        space = isUiKind(kind) ? Space::UI : Space::World;

    auto node = std::make_unique<Node>(_scene, _scene.nextId(), d.value("name", std::string{}), kind, space);
    // The tree owns the node from here on and n is a borrowed pointer. An error return below
    // leaves the node in the tree.
    Node* n = parent ? parent->addChildNode(std::move(node)) : _scene.adoptRoot(std::move(node));
    apply(*n, d);

    std::vector<std::string> types;
    if (d.contains("controller")) types.push_back(d["controller"]);
    if (d.contains("controllers"))
        for (auto& t : d["controllers"]) types.push_back(t);
    for (auto& t : types) {
        auto c = ControllerRegistry::create(t);
        if (!c) {
            error = fmt::format("{}: object '{}': unknown controller type '{}'", file, n->name(), t);
            return nullptr;
        }
        n->attachController(std::move(c));
    }
    // Added before the children are built, so a parent's controllers wake before those of its
    // children. A node is entered once however many controllers it has.
    if (!types.empty()) _built.push_back(n);

    if (d.contains("children"))
        for (auto& c : d["children"])
            if (!_build(c, n, file, error)) return nullptr;
    // Started after the children are built, so the whole subtree exists when the state begins.
    if (d.contains("state")) n->playState(d["state"]);
    if (d.contains("lifetime")) n->destroyAfter(d["lifetime"].get<float>());
    return n;
}

// Each round builds the objects whose parent is already known and puts the others off. With A
// under B, B under C, listed in the order A, B, C, the first round builds C, the second B and the
// third A; in the order C, B, A one round is enough, because byName grows during the round.
bool SceneBuilder::buildAll(const SceneData& data, std::string& error) {
    // Holds only nodes built by this call, and relies on the reader having refused duplicate
    // names, since a later node would replace an earlier one.
    std::map<std::string, Node*> byName;
    // The pointers lead into data.objects, so that list must not change while building runs.
    std::vector<const json*> pending;
    for (auto& o : data.objects) pending.push_back(&o);
    // Parents may be defined after their children, or in another file: build in rounds.
    while (!pending.empty()) {
        std::vector<const json*> later;
        for (const json* o : pending) {
            Node* parent = nullptr;
            if (o->contains("parent")) {
                auto it = byName.find((*o)["parent"].get<std::string>());
                if (it == byName.end()) {
                    later.push_back(o);
                    continue;
                }
                parent = it->second;
            }
            Node* n = build(*o, parent, error);
            if (!n) return false;
            // Nested children are entered as well, so an object may name one of them as its
            // parent. A std::function is used because the lambda has to call itself.
            std::function<void(Node*)> index = [&](Node* x) {
                byName[x->name()] = x;
                for (Node* c : x->children()) index(c);
            };
            index(n);
        }
        // Nothing was built in this round, so no later round could do better and the loop would
        // never end. With X under Y and Y under X, both lists hold two entries. readSceneData()
        // has already tested that each parent exists, which leaves a cycle as the cause.
        if (later.size() == pending.size()) {
            const json& o = *later.front();
            error = fmt::format("{}: object '{}': parent '{}' is part of a parent cycle",
                                o.value("_file", data.file), o.value("name", std::string{}),
                                o.value("parent", std::string{}));
            return false;
        }
        pending.swap(later);
    }
    return true;
}

void SceneBuilder::wakeControllers() {
    // The list is taken out first, so nodes built while this batch wakes land in the emptied
    // member, not in the vector being walked, and wait for the next call. The batch is asked
    // isDestroyed() even after destroy(), so a destroyed node must stay allocated until this
    // function ends.
    auto batch = std::move(_built);
    _built.clear();
    for (Node* n : batch) {
        if (n->isDestroyed()) continue;
        // Walks a copy of the pointers, so a controller attached during awake() cannot invalidate
        // the loop; it is not woken by this pass.
        std::vector<Controller*> cs;
        for (auto& c : n->controllers()) cs.push_back(c.get());
        for (Controller* c : cs) {
            // The awake() of an earlier controller may have destroyed the node, and the rest must
            // then stay asleep.
            if (n->isDestroyed()) break;
            // The claim comes before awake(), so a refused controller never runs its awake(). The
            // refusal removes the whole object, not just that controller.
            if (!c->claimInstance()) {
                spdlog::debug("object '{}': a second single-instance controller destroys its object",
                              n->name());
                n->destroy();
                break;
            }
            c->awake();
            c->markAwake();
        }
    }
    // Shown once the whole batch is awake, so onEnable() finds every object ready.
    for (Node* n : batch)
        if (!n->isDestroyed()) _scene.engine().syncShown(*n, false);
}

namespace {
// Tests one definition and its nested children, stopping at the first name that is not bound. The
// file and the label in what are passed down unchanged, so a fault in a child is reported with the
// file of its top-level object.
bool checkDefHandlers(const Scene& scene, const json& d, const std::string& file, const std::string& what,
                      std::string& error) {
    for (const char* field : {"onClick", "onSubmit"}) {
        if (!d.contains(field)) continue;
        std::string h = d[field];
        if (!scene.hasHandler(h)) {
            error = fmt::format("{}: {} '{}': handler '{}' is not bound by any controller", file, what,
                                d.value("name", std::string{}), h);
            return false;
        }
    }
    if (d.contains("children"))
        for (auto& c : d["children"])
            if (!checkDefHandlers(scene, c, file, what, error)) return false;
    return true;
}
}  // namespace

// Templates are tested along with the objects, so a wrong handler name in one shows up before a
// node is ever built from it.
bool SceneBuilder::checkHandlers(const Scene& scene, const SceneData& data, std::string& error) {
    for (auto& o : data.objects)
        if (!checkDefHandlers(scene, o, o.value("_file", data.file), "object", error)) return false;
    for (auto& [name, t] : data.templates)
        if (!checkDefHandlers(scene, t, t.value("_file", data.file), "template object", error)) return false;
    return true;
}

}  // namespace tw
