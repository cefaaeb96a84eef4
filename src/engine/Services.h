#pragma once
#include "engine/Device.h"
#include "engine/Http.h"
#include "engine/KeyValueStore.h"
#include "engine/Notifications.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"

namespace tw {

// Process-wide services the backend wires at start. Game code reaches the
// platform only through these interfaces; tests install their own.
struct Services {
    static KeyValueStore* store;
    static Device* device;
    static Random* random;
    static SceneLoader* scenes;
    static Http* http;                    // answers on the main thread
    static Notifications* notifications;  // local reminders
};

}  // namespace tw
