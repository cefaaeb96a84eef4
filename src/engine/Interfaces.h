#pragma once
#include <algorithm>
#include <typeindex>
#include <vector>

namespace tw {

// Interfaces that live objects offer to the rest of the game: a controller provides one in
// awake() (Controller::provide) and the engine drops it when that controller goes. Callers ask
// for whichever is there now (findInterface<I>()), so one game folder never names another's
// classes. One table for the process: main thread only, like everything the engine runs.
class Interfaces {
public:
    static Interfaces& instance() {
        static Interfaces table;
        return table;
    }

    template <class I>
    void add(I* impl, const void* owner) {
        add(std::type_index(typeid(I)), static_cast<void*>(impl), owner);
    }
    void add(std::type_index type, void* impl, const void* owner) {
        if (impl) _entries.push_back({type, impl, owner});
    }

    // The one provided last (the open scene's before an older one), or nullptr.
    template <class I>
    I* find() const {
        for (auto it = _entries.rbegin(); it != _entries.rend(); ++it)
            if (it->type == typeid(I)) return static_cast<I*>(it->impl);
        return nullptr;
    }

    // Every one provided, oldest first. A copy: the calls may provide or drop others.
    template <class I>
    std::vector<I*> all() const {
        std::vector<I*> out;
        for (const auto& e : _entries)
            if (e.type == typeid(I)) out.push_back(static_cast<I*>(e.impl));
        return out;
    }

    // Whether `impl` is still provided (a caller iterating all() checks before each call).
    template <class I>
    bool has(const I* impl) const {
        return std::any_of(_entries.begin(), _entries.end(), [&](const Entry& e) {
            return e.type == typeid(I) && e.impl == static_cast<const void*>(impl);
        });
    }

    // Everything that owner provided.
    void dropOwner(const void* owner) {
        std::erase_if(_entries, [owner](const Entry& e) { return e.owner == owner; });
    }
    void clear() { _entries.clear(); }
    size_t size() const { return _entries.size(); }

private:
    struct Entry {
        std::type_index type;
        void* impl;
        const void* owner;
    };
    std::vector<Entry> _entries;
};

// The interface I provided last (the open scene's, or a kept object's); nullptr without one.
template <class I>
I* findInterface() {
    return Interfaces::instance().find<I>();
}

// Provides impl as an I for the life of this object, for a provider that is no controller.
template <class I>
class Provided {
public:
    explicit Provided(I* impl) { Interfaces::instance().add<I>(impl, this); }
    ~Provided() { Interfaces::instance().dropOwner(this); }
    Provided(const Provided&) = delete;
    Provided& operator=(const Provided&) = delete;
};

}  // namespace tw
