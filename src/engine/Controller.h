#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/Timers.h"

namespace tw {

class Node;
class Scene;
class Engine;

// Game code attached to a scene object. The engine calls, on the main thread:
//   awake()   when the object is created (after the whole scene or template batch exists,
//             so find() sees every object; register handlers here);
//   onEnable()  when the object is visible once its batch is awake, and each time it becomes
//               visible again (it or a parent activated);
//   start()   on the object's first frame, before its first update();
//   update()  every frame while the object is visible (dt: game seconds, scaled);
//   onDisable() each time the visible object is hidden (it or a parent deactivated), and
//               before onDestroy() when it goes while visible;
//   onDestroy() just before the object goes away.
// Timers started through invoke*() belong to the object and die with it.
class Controller {
public:
    virtual ~Controller();
    virtual void awake() {}
    virtual void start() {}
    virtual void update(float dt) { (void)dt; }
    virtual void onDestroy() {}
    virtual void onEnable() {}
    virtual void onDisable() {}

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
    // Its object is visible as far as this controller was told (onEnable without onDisable since).
    bool shown() const { return _shown; }

    // Offers `impl` (usually this) as an I to the rest of the game until this controller goes;
    // others reach it with findInterface<I>() (engine/Interfaces.h).
    template <class I>
    void provide(I* impl) {
        _provide(std::type_index(typeid(I)), static_cast<void*>(impl));
    }

    // Engine side.
    void attach(Node* node) { _node = node; }
    void markStarted() { _started = true; }
    void markAwake() { _awake = true; }
    bool isAwake() const { return _awake; }
    void setShown(bool shown) { _shown = shown; }
    // Single-instance controllers refuse a second copy here (see SingleInstance).
    virtual bool claimInstance() { return true; }

private:
    void _provide(std::type_index type, void* impl);

    Node* _node = nullptr;
    bool _started = false, _awake = false, _shown = false;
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
