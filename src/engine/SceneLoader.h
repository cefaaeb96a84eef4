#pragma once
#include <string>

namespace tw {

// Loads a scene by name ("Title", "Main", "Battle"); the change happens on
// the main loop, after the current frame, so a handler may call it freely.
class SceneLoader {
public:
    virtual ~SceneLoader() = default;
    virtual void loadScene(const std::string& name) = 0;
    virtual std::string currentSceneName() const = 0;
};

}  // namespace tw
