#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

namespace tw {

// Counts scene changes, so that a handler set by a screen of one scene is never called after
// that scene (and the screen) is gone. The account client advances it when a scene goes.
struct AccountSceneEpoch {
    static inline uint64_t value = 1;
};

// A callback member of the account client: holds at most one handler, which a screen assigns
// (replacing any earlier one) before it starts a request. A handler assigned in one scene is
// dropped, not called, once that scene has been replaced.
template <class... A>
class AccountCallback {
public:
    using Fn = std::function<void(A...)>;

    AccountCallback() = default;
    AccountCallback& operator=(Fn fn) {
        _fn = std::move(fn);
        _epoch = AccountSceneEpoch::value;
        return *this;
    }
    AccountCallback& operator=(std::nullptr_t) {
        _fn = nullptr;
        return *this;
    }

    // Holds a handler of the current scene.
    explicit operator bool() const { return _fn && _epoch == AccountSceneEpoch::value; }

    // Runs the handler, if one of the current scene is held.
    void operator()(A... args) const {
        if (!*this) return;
        Fn keep = _fn;  // the handler may replace itself
        keep(std::forward<A>(args)...);
    }

private:
    Fn _fn;
    uint64_t _epoch = 0;
};

}  // namespace tw
