#include "platform/notify/RecordingNotifications.h"

#include <algorithm>

namespace tw {

void RecordingNotifications::cancelAll() {
    _pending.clear();
    ++_cancelAlls;
}

int RecordingNotifications::newId() { return _nextId++; }

int RecordingNotifications::schedule(const LocalNotification& notification) {
    LocalNotification n = notification;
    if (n.id == 0) n.id = newId();
    // An id past the allocator's must never be handed out again.
    if (n.id >= _nextId) _nextId = n.id + 1;
    if (n.ticker.empty()) n.ticker = n.message;
    // Scheduling an id again replaces the earlier notification, as the system services do.
    std::erase_if(_pending, [&](const LocalNotification& p) { return p.id == n.id; });
    _pending.push_back(std::move(n));
    return _pending.back().id;
}

}  // namespace tw
