#pragma once
#include <memory>
#include <string>

#include "engine/AssetSource.h"
#include "engine/AudioOut.h"
#include "engine/DrawList.h"
#include "engine/GameTime.h"
#include "engine/Input.h"
#include "engine/Interfaces.h"
#include "engine/Scene.h"
#include "engine/SceneLoader.h"
#include "engine/TaskQueue.h"
#include "engine/Timers.h"

namespace tw {

// What the animation walk found still playing, as bits.
inline constexpr unsigned kStatesLive = 1, kTweensLive = 2;

struct EngineConfig {
    // Where the scene files come from ("Title.json", "panels/pause.json"): the app hands a
    // source over the scene folder it chose; the engine reads no file itself.
    std::shared_ptr<const AssetSource> scenes;
    int width = 1280, height = 720;  // screen pixels
};

// The main loop's state: the current scene, the objects that outlive scene changes, the
// clocks and timers, the task queue, input, and the backend's renderer and audio.
// One engine exists at a time; game code reaches it through Engine::get().
class Engine : public SceneLoader {
public:
    Engine(EngineConfig config, Renderer& renderer, AudioOut& audio);
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& get();      // the live engine (aborts when there is none)
    static Engine* current();  // nullptr when there is none

    // ---- scenes
    // Replaces the scene after the current frame (handlers may call it freely).
    void loadScene(const std::string& name) override;
    std::string currentSceneName() const override;
    // Replaces the scene now. On failure (message names the file and the fault) the engine
    // holds an empty scene named after the request.
    bool loadSceneNow(const std::string& name, std::string& error);
    // A failed deferred load stops the loop: quitRequested() turns true and this says why.
    const std::string& loadError() const { return _loadError; }
    Scene& scene() { return *_scene; }
    // Objects that outlive scene changes: account client, ad providers, reminder service.
    // Moves a top-level node (with its controllers) out of the current scene.
    void keepAcrossScenes(Node* node);
    Scene& persistentScene() { return *_persistent; }

    // ---- main loop
    // One frame: posted tasks, input (UI first, then world), timers, start/update of
    // controllers, animations, destruction of finished objects, then a pending scene change.
    void step(float realDt);
    // Draws when something changed since the last draw (or when forced); true if it drew.
    bool render(bool force = false);
    void buildDrawList(DrawList& out);
    bool dirty() const { return _dirty; }
    void markDirty() { _dirty = true; }
    // Something may have started to animate (a state, a tween, an object shown or moved):
    // the next frame walks the objects for animations again.
    void noteAnimation() { _animationsLive = kStatesLive | kTweensLive; }
    uint64_t drawCount() const { return _draws; }
    // Writes the current picture as a PNG through the renderer.
    bool screenshot(const std::string& path, std::string& error);

    // ---- services
    GameTime& time() { return _time; }
    float timeScale() const { return _time.timeScale(); }
    void setTimeScale(float s) { _time.setTimeScale(s); }
    Timers& timers() { return _timers; }
    TaskQueue& tasks() { return _tasks; }
    Input& input() { return _input; }
    // What live controllers provide to the rest of the game (see Controller::provide).
    Interfaces& interfaces() { return Interfaces::instance(); }
    AudioOut& audio() { return *_audio; }
    Renderer& renderer() { return *_renderer; }
    void setRenderer(Renderer& r) {
        _renderer = &r;
        _dirty = true;
    }
    Camera& camera() { return _scene->camera(); }
    void setScreenSize(int w, int h);
    // The platform says the game went out of sight or came back: the sound is suspended
    // meanwhile, and going out of sight is told to the BackgroundListeners (a level pauses).
    void setHidden(bool hidden);
    bool hidden() const { return _hidden; }
    int screenWidth() const { return _w; }
    int screenHeight() const { return _h; }
    float aspect() const { return float(_w) / float(_h); }  // width ÷ height

    void quit(int exitCode = 0) {
        _quit = true;
        _exitCode = exitCode;
    }
    bool quitRequested() const { return _quit; }
    int exitCode() const { return _exitCode; }

    // Engine side: a node was destroyed (timers, focus, audio follow it).
    void forgetNode(Node& node);
    void requestDestroy(Node* node);
    // Brings onEnable/onDisable of the awake controllers under node in line with what is visible.
    void syncShown(Node& node, bool withChildren = true);

private:
    bool _buildScene(Scene& scene, const std::string& name, std::string& error);
    void _dispatchInput();
    void _updateScene(Scene& s, float dt);
    void _flushDestroyed();

    EngineConfig _config;
    Renderer* _renderer;
    AudioOut* _audio;
    std::unique_ptr<Scene> _scene, _persistent;
    std::string _pendingScene, _loadError;
    bool _hasPending = false;
    GameTime _time;
    Timers _timers;
    TaskQueue _tasks;
    Input _input;
    int _w, _h;
    bool _dirty = true, _quit = false, _hidden = false;
    // What the last walk found still playing (kStatesLive, kTweensLive); frames skip the walk
    // while it is nothing, or only states in paused time, until noteAnimation().
    unsigned _animationsLive = ~0u;
    int _exitCode = 0;
    uint64_t _draws = 0;
    NodeId _pressedId = 0;
    bool _worldPress = false;
    std::vector<NodeId> _toDestroy;
};

}  // namespace tw
