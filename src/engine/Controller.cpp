/*
 * Ties a controller to the engine through its node: scene, engine, props and timers are all
 * reached by way of _node, so attach() must come first. Timers carry the node's id as owner, while
 * provided interfaces carry the controller's address, which the destructor uses to withdraw them.
 * A separate registry maps type names to factories.
 */
#include "engine/Controller.h"

#include <map>

#include "engine/Engine.h"
#include "engine/Interfaces.h"
#include "engine/Node.h"

namespace tw {

Controller::~Controller() {
    // A controller freed without onDestroy() (a refused second instance) provides nothing more.
    Interfaces::instance().dropOwner(this);
}

void Controller::_provide(std::type_index type, void* impl) { Interfaces::instance().add(type, impl, this); }

Scene& Controller::scene() const { return _node->scene(); }
Engine& Controller::engine() const { return _node->scene().engine(); }
const nlohmann::json& Controller::props() const { return _node->props(); }

TimerId Controller::invoke(float delay, std::function<void()> fn) {
    return engine().timers().after(delay, std::move(fn), _node->id());
}

TimerId Controller::invokeRepeating(float first, float period, std::function<void()> fn) {
    return engine().timers().every(first, period, std::move(fn), _node->id());
}

TimerId Controller::invokeUnscaled(float delay, std::function<void()> fn) {
    return engine().timers().after(delay, std::move(fn), _node->id(), true);
}

void Controller::cancelInvoke(TimerId id) { engine().timers().cancel(id); }

namespace {
// A static inside the function is built on first use, so registrars in other source files can add
// to it during static initialisation, whatever order those files come in.
std::map<std::string, ControllerRegistry::Factory>& factories() {
    static std::map<std::string, ControllerRegistry::Factory> f;
    return f;
}
}  // namespace

void ControllerRegistry::add(const std::string& type, Factory factory) {
    // A second add under the same name replaces the first factory.
    factories()[type] = std::move(factory);
}

bool ControllerRegistry::has(const std::string& type) { return factories().count(type) != 0; }

std::unique_ptr<Controller> ControllerRegistry::create(const std::string& type) {
    auto it = factories().find(type);
    if (it == factories().end()) return nullptr;
    return it->second();
}

std::vector<std::string> ControllerRegistry::types() {
    std::vector<std::string> out;
    for (auto& [k, v] : factories()) out.push_back(k);
    return out;
}

}  // namespace tw
