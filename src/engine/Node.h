#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimationState.h"
#include "engine/Looks.h"
#include "engine/Math.h"

namespace tw {

class Controller;
class Scene;
class Engine;

using NodeId = uint64_t;

// UI placement on the canvas (reference pixels, y down, origin at the parent's top-left).
// Per axis: anchorMin == anchorMax places the rect at the anchor point of the parent plus pos,
// with pivot (0..1 of its own size) on that point; anchorMin < anchorMax stretches it between
// the two anchor points, inset by margin (left, top, right, bottom).
struct UiPlacement {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 pos{0, 0};
    Vec2 size{100, 40};
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    // Draws the object and everything in it this much larger, about its pivot: a panel laid
    // out for a landscape screen, made readable on a phone ("scale" in a tall block).
    float zoom = 1;
};

// One object of the retained scene: a name, a tag, a kind, a transform, a look, optional
// control state, and the controllers attached to it. Every setter marks the screen for
// redraw. A Node pointer stays valid until the node is destroyed: at the end of the frame
// in which destroy() ran (or its delay ran out), or when the scene is replaced.
class Node {
public:
    Node(Scene& scene, NodeId id, std::string name, NodeKind kind, Space space);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    NodeId id() const { return _id; }
    const std::string& name() const { return _name; }
    const std::string& tag() const { return _tag; }
    void setTag(std::string tag) { _tag = std::move(tag); }
    NodeKind kind() const { return _kind; }
    Space space() const { return _space; }
    Scene& scene() const { return *_scene; }

    // ---- hierarchy
    Node* parent() const { return _parent; }
    std::vector<Node*> children() const;
    // First descendant (depth first, not this node) with that name; nullptr if none.
    Node* find(std::string_view name) const;
    // Direct child with that name; nullptr if none.
    Node* child(std::string_view name) const;
    // Moves this node under another parent (nullptr: top level), keeping its local values.
    void setParent(Node* parent);

    // ---- visibility: a node shows and takes input only when it and all its ancestors are active
    void setActive(bool active);
    bool activeSelf() const { return _active; }
    bool isVisible() const;
    // UI panels: grows each time one is opened (0: never opened by code). The latest opened
    // panel draws and takes input above every other.
    uint64_t raisedAt() const;

    // ---- transform. World nodes: world units, y up, relative to the parent.
    // UI nodes: position is UiPlacement::pos (reference pixels, y down).
    Vec2 position() const;
    void setPosition(Vec2 p);
    Vec2 worldPosition() const;  // world nodes only; UI nodes answer their canvas point
    void setWorldPosition(Vec2 p);
    Vec2 scale() const { return _scale; }
    void setScale(Vec2 s);
    void setScale(float s) { setScale(Vec2{s, s}); }
    float rotation() const { return _rotation; }  // degrees, counter-clockwise
    void setRotation(float degrees);
    // Draw order among world nodes (higher on top; equal orders keep scene order).
    int order() const { return _order; }
    void setOrder(int order);

    // Size: world nodes (sprites, colliders) in world units before scale; UI nodes their rect.
    Vec2 size() const;
    void setSize(Vec2 size);
    void setWidth(float w);                   // the scaled bar: only the width changes
    UiPlacement& placement() { return _ui; }  // call markDirty() after changing it directly
    const UiPlacement& placement() const { return _ui; }
    // The placement used while the canvas is taller than wide; none: the same as wide.
    std::optional<UiPlacement>& tallPlacement() { return _tallUi; }
    const std::optional<UiPlacement>& tallPlacement() const { return _tallUi; }
    // Last laid-out rect in screen pixels (UI nodes) or the 2-D bounds on screen (world nodes).
    Rect screenRect() const;
    // 2-D bounds in world units (world nodes): size × world scale around worldPosition().
    Rect worldBounds() const;

    // ---- look
    const ImageLook& image() const { return _image; }
    void setSprite(const std::string& path);
    const std::string& sprite() const { return _image.sprite; }
    void setColor(Color c);
    Color color() const { return _image.color; }
    void setImageLook(const ImageLook& look);

    const TextLook& textLook() const { return _text; }
    void setTextLook(const TextLook& look);
    void setText(const std::string& text);  // may contain <color=#RRGGBBAA>…</color>
    // Text drawn exactly as given, markup characters included (names and texts from other
    // players); the label stays plain until setRichText(true).
    void setPlainText(const std::string& text);
    void setRichText(bool on);
    const std::string& text() const { return _text.text; }
    std::string plainText() const;  // text without markup
    void setTextColor(Color c);
    void setFontSize(float size);
    // The scene's text key ("strKey"), for the localisation service; empty if none.
    const std::string& strKey() const { return _strKey; }
    void setStrKey(std::string key) { _strKey = std::move(key); }

    const LineShape& line() const { return _line; }
    void setLinePoints(std::vector<Vec2> points);
    void setLinePoint(size_t index, Vec2 p);  // grows the point list as needed
    void setLineWidth(float w);
    void setLineColor(Color c);

    // ---- controls
    // Buttons, toggles and inputs: a disabled control shows its disabled look and ignores input.
    bool interactable() const { return _interactable; }
    void setInteractable(bool on);
    // Toggles. notify = true also runs its onClick handler as a click would.
    bool isOn() const { return _isOn; }
    void setIsOn(bool on, bool notify = false);
    // Text inputs: the typed text lives in text(); password mode shows dots.
    bool password() const { return _password; }
    void setPassword(bool on);
    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(std::string text);
    int maxLength() const { return _maxLength; }  // in code points; 0 = unlimited
    void setMaxLength(int n) { _maxLength = n; }
    // What the field holds, for a platform's password manager and keyboard ("username",
    // "current-password", "new-password", "email"; empty: nothing said).
    const std::string& autocomplete() const { return _autocomplete; }
    void setAutocomplete(std::string what) { _autocomplete = std::move(what); }
    // The input that Enter moves to (a form's next field); empty: Enter submits.
    const std::string& nextInput() const { return _nextInput; }
    void setNextInput(std::string name) { _nextInput = std::move(name); }
    // Panels (or any UI node) that are modal swallow pointer input beneath them while visible.
    bool modal() const { return _modal; }
    void setModal(bool on) { _modal = on; }
    // Code-bound click, run after the scene-bound "onClick" handler (if any).
    void setOnClick(std::function<void(Node&)> fn) { _onClickFn = std::move(fn); }
    // Scene-bound handler names and their arguments.
    const std::string& onClickName() const { return _onClick; }
    const nlohmann::json& onClickArgs() const { return _onClickArgs; }
    void setOnClickBinding(std::string handler, nlohmann::json args);
    const std::string& onSubmitName() const { return _onSubmit; }
    void setOnSubmitBinding(std::string handler) { _onSubmit = std::move(handler); }
    // Runs the click as the pointer would (no check of visibility or interactable).
    void click();

    // ---- audio source (kind audio)
    const AudioLook& audio() const { return _audio; }
    void setAudio(const AudioLook& a) { _audio = a; }
    void play();  // from the start
    void stop();
    bool isPlaying() const;

    // ---- animation: named states from the scene data, and a scale tween
    void addState(const std::string& name, AnimationState state);
    bool hasState(const std::string& name) const;
    // Puts the node in a named state; an unknown name logs once and changes nothing.
    void playState(const std::string& name);
    const std::string& currentState() const { return _stateName; }
    // Scales the node from `from` to `to` over `seconds` (game time, or real time if unscaled).
    void tweenScale(Vec2 from, Vec2 to, float seconds, bool unscaled = false);

    // ---- controllers
    template <class T>
    T* controller() const {
        for (auto& c : _controllers)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Attaches a new controller made by the caller; it gets awake() now and start() on its
    // next frame. Returns nullptr when a single-instance controller refused (node destroyed).
    Controller* addController(std::unique_ptr<Controller> c);
    template <class T, class... A>
    T* addController(A&&... args) {
        return static_cast<T*>(addController(std::make_unique<T>(std::forward<A>(args)...)));
    }
    const std::vector<std::unique_ptr<Controller>>& controllers() const { return _controllers; }
    // Values the scene file gives this object ("props"), for its controllers to read.
    const nlohmann::json& props() const { return _props; }
    void setProps(nlohmann::json p) { _props = std::move(p); }

    // ---- life cycle
    void destroy();                    // at the end of this frame, with all descendants
    void destroyAfter(float seconds);  // in game time
    bool isDestroyed() const { return _destroyed; }

    void markDirty() const;

    // ---- engine side (backends, layout, animation); game code does not need these
    struct Runtime;
    Runtime& runtime() { return *_rt; }
    const Runtime& runtime() const { return *_rt; }
    Node* addChildNode(std::unique_ptr<Node> child);  // takes ownership
    std::unique_ptr<Node> detachChild(Node* child);
    const std::vector<std::unique_ptr<Node>>& ownedChildren() const { return _children; }
    void setScreenRect(Rect r) { _screenRect = r; }
    void rebindScene(Scene& s);  // when the node moves to another scene (keepAcrossScenes)
    // Attaches without the single-instance claim or awake(): the builder runs those per batch.
    Controller* attachController(std::unique_ptr<Controller> c);
    void markDestroyed() { _destroyed = true; }
    const std::map<std::string, AnimationState>& states() const { return _states; }
    const std::function<void(Node&)>& onClickFn() const { return _onClickFn; }

private:
    Scene* _scene;
    NodeId _id;
    std::string _name, _tag, _strKey;
    NodeKind _kind;
    Space _space;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    bool _active = true, _destroyed = false;
    Vec2 _pos{0, 0}, _scale{1, 1}, _worldSize{1, 1};
    float _rotation = 0;
    int _order = 0;
    UiPlacement _ui;
    std::optional<UiPlacement> _tallUi;
    Rect _screenRect;
    ImageLook _image;
    TextLook _text;
    LineShape _line;
    AudioLook _audio;
    bool _interactable = true, _isOn = false, _password = false, _modal = false;
    std::string _placeholder;
    int _maxLength = 0;
    std::string _autocomplete, _nextInput;
    std::string _onClick, _onSubmit;
    nlohmann::json _onClickArgs, _props;
    std::function<void(Node&)> _onClickFn;
    std::map<std::string, AnimationState> _states;
    std::string _stateName;
    std::vector<std::unique_ptr<Controller>> _controllers;
    std::unique_ptr<Runtime> _rt;
};

// Null-safe helpers for objects a scene may lack.
inline void showNode(Node* n, bool on) {
    if (n) n->setActive(on);
}
inline bool nodeVisible(const Node* n) { return n && n->isVisible(); }

}  // namespace tw
