/*
 * Keeps the sound and music switches as text in the key-value store, and finds or makes audio
 * children.
 */
#include "menus/SoundSwitches.h"

#include "engine/KeyValueStore.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "engine/Services.h"

namespace tw::soundSwitch {

bool read(const char* key) {
    if (!Services::store) return true;
    std::string v = Services::store->getString(key, "empty");
    return v == "empty" || v == "on";
}

void write(const char* key, bool on) {
    if (Services::store) Services::store->setString(key, on ? "on" : "off");
}

Node* source(Node& owner, const std::string& name, const std::string& clip, bool loop) {
    // A child of another kind is passed over; an existing audio child keeps its own clip and loop
    // setting.
    if (Node* n = owner.child(name); n && n->kind() == NodeKind::Audio) return n;
    Node* n = owner.scene().createNode(name, NodeKind::Audio, &owner);
    AudioLook look;
    look.clip = clip;
    look.loop = loop;
    n->setAudio(look);
    return n;
}

}  // namespace tw::soundSwitch
