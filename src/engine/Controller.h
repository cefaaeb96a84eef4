#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Timers.h"

namespace tw {

class Node;
class Scene;
class Engine;

// Game code attached to a scene object. The engine calls, on the main thread:
//   awake()   when the object is created (after the whole scene or template batch exists,
//             so find() sees every object; register handlers here);
//   start()   on the object's first frame, before its first update();
//   update()  every frame while the object is visible (dt: game seconds, scaled);
//   onDestroy() just before the object goes away.
// Timers started through invoke*() belong to the object and die with it.
class Controller {
public:
    virtual ~Controller();
    virtual void awake() {}
    virtual void start() {}
    virtual void update(float dt) { (void)dt; }
    virtual void onDestroy() {}

    Node& node() const { return *_node; }
    Scene& scene() const;
    Engine& engine() const;
    const nlohmann::json& props() const;  // the object's "props" from the scene file

    // Game-time timers owned by this object (see Timers).
    TimerId invoke(float delay, std::function<void()> fn);
    TimerId invokeRepeating(float first, float period, std::function<void()> fn);
    // Real-time timers owned by this object: they run while the time scale is 0.
    TimerId invokeUnscaled(float delay, std::function<void()> fn);
    void cancelInvoke(TimerId id);

    bool started() const { return _started; }

    // Engine side.
    void attach(Node* node) { _node = node; }
    void markStarted() { _started = true; }
    // Single-instance controllers refuse a second copy here (see SingleInstance).
    virtual bool claimInstance() { return true; }

private:
    Node* _node = nullptr;
    bool _started = false;
};

// Creates controllers by the type name a scene file uses ("controller": "GameManager").
class ControllerRegistry {
public:
    using Factory = std::function<std::unique_ptr<Controller>()>;
    static void add(const std::string& type, Factory factory);
    static bool has(const std::string& type);
    static std::unique_ptr<Controller> create(const std::string& type);  // nullptr if unknown
    static std::vector<std::string> types();
};

template <class T>
struct ControllerRegistrar {
    explicit ControllerRegistrar(const char* type) {
        ControllerRegistry::add(type, [] { return std::make_unique<T>(); });
    }
};

// Put in the controller's .cpp (namespace tw): TW_REGISTER_CONTROLLER(GameManager)
#define TW_REGISTER_CONTROLLER(T) static const ::tw::ControllerRegistrar<T> tw_controller_registrar_##T(#T)

}  // namespace tw
