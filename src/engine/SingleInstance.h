#pragma once
#include "engine/Controller.h"

namespace tw {

// The single-instance rule: the first object of class T becomes T::instance; a later copy
// destroys its own object before its awake() runs. instance is cleared when the holder goes.
//   class GameManager : public SingleInstance<GameManager> { ... };
template <class T>
class SingleInstance : public Controller {
public:
    static inline T* instance = nullptr;

    ~SingleInstance() override {
        if (_holder) instance = nullptr;
    }

    bool claimInstance() final {
        if (instance != nullptr) return false;
        instance = static_cast<T*>(this);
        _holder = true;
        return true;
    }

private:
    bool _holder = false;
};

}  // namespace tw
