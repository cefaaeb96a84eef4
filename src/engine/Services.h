#pragma once
#include <string>
#include <vector>

#include "engine/AssetSource.h"
#include "engine/Device.h"
#include "engine/Http.h"
#include "engine/ImageDecoder.h"
#include "engine/KeyValueStore.h"
#include "engine/Notifications.h"
#include "engine/Random.h"
#include "engine/SceneLoader.h"
#include "engine/TextPattern.h"

namespace tw {

// Process-wide services the backend wires at start. Game code reaches the
// platform only through these interfaces; tests install their own.
// A game folder that finds one missing logs an error and does without; it never reaches for
// the file system, the environment, the system clock or the system's randomness instead.
struct Services {
    static KeyValueStore* store;
    static Device* device;  // also the UTC clock and the local date
    static Random* random;  // the seeded source of every random choice
    static SceneLoader* scenes;
    static Http* http;                    // answers on the main thread
    static Notifications* notifications;  // local reminders
    static ImageDecoder* images;          // downloaded pictures, answers on the main thread
    static TextPattern* patterns;         // Unicode regular expressions
    static AssetSource* assets;

    // The names of the services a run needs that are not wired ("assets", "device", ...);
    // empty when all are. http and notifications join once the app wires them.
    static std::vector<std::string> missing();
};

}  // namespace tw
