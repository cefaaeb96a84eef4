#pragma once
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace tw {

// Plain objects that outlive scene changes (the account client, ad providers, the reminder
// service), one per type, created on first use and destroyed in reverse order by clear().
class Persistent {
public:
    template <class T>
    static T* find() {
        for (auto& e : entries())
            if (e.type == std::type_index(typeid(T))) return static_cast<T*>(e.ptr.get());
        return nullptr;
    }
    template <class T, class... A>
    static T& getOrCreate(A&&... args) {
        if (T* t = find<T>()) return *t;
        auto p = std::make_shared<T>(std::forward<A>(args)...);
        T* raw = p.get();
        entries().push_back({std::type_index(typeid(T)), std::shared_ptr<void>(std::move(p))});
        return *raw;
    }
    template <class T>
    static void destroy() {
        auto& v = entries();
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->type == std::type_index(typeid(T))) {
                auto keep = std::move(it->ptr);
                v.erase(it);
                return;
            }
    }
    static void clear() {
        auto& v = entries();
        while (!v.empty()) {
            auto keep = std::move(v.back().ptr);
            v.pop_back();
        }
    }

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> ptr;
    };
    static std::vector<Entry>& entries() {
        static std::vector<Entry> e;
        return e;
    }
};

}  // namespace tw
