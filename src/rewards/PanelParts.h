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

}  // namespace tw
