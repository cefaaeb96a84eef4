#pragma once
#include <cstdint>
#include <string>

namespace tw {

class Controller;
class KeyValueStore;
class Node;

// The scene object a controller's prop names (the prop's string), or `def` when the prop is
// absent; nullptr when the scene has no such object.
Node* findPanelPart(const Controller& c, const char* prop, const char* def);

// The free-ruby task flags live in the player's store; a run without one keeps them in memory.
KeyValueStore& rewardsStore();

// Shown again: update() runs only while the object is visible, so a gap in the frames it ran
// means it was hidden and shown again.
class ShowWatch {
public:
    bool shownNow(uint64_t frame) {
        bool fresh = _last == 0 || frame != _last + 1;
        _last = frame;
        return fresh;
    }

private:
    uint64_t _last = 0;
};

}  // namespace tw
