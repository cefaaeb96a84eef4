#pragma once
#include "engine/Interfaces.h"

namespace tw {

// Told when the platform reports that the game came back to the foreground (on the main
// thread); Services::notifications->openedWith() then names the notification it came back
// through, if any. Provided by whoever cares (Controller::provide).
class ForegroundListener {
public:
    virtual ~ForegroundListener() = default;
    virtual void onReturnToForeground() = 0;
};

// Told when the game goes to the background (minimised, hidden, unfocused, about to be
// suspended; a browser page hidden): the last moment a phone may give it to send what it must
// not lose, and a running level pauses. On the main thread, through Engine::setHidden.
class BackgroundListener {
public:
    virtual ~BackgroundListener() = default;
    virtual void onGoToBackground() = 0;
};

inline void reportGoingToBackground() {
    auto& table = Interfaces::instance();
    for (BackgroundListener* l : table.all<BackgroundListener>())
        if (table.has(l)) l->onGoToBackground();
}

// What a platform backend calls on the main thread when the game is no longer paused.
inline void reportReturnToForeground() {
    auto& table = Interfaces::instance();
    for (ForegroundListener* l : table.all<ForegroundListener>())
        if (table.has(l)) l->onReturnToForeground();
}

}  // namespace tw
