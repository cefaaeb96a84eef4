/*
 * Scheduling only settles an id: a nonzero one comes back unchanged, zero gets the next counter
 * value.
 */
#include "platform/web/WebNotifications.h"

#include <spdlog/spdlog.h>

namespace tw {

int WebNotifications::schedule(const LocalNotification& n) {
    if (!_logged) spdlog::info("reminders are not shown in a browser; \"{}\" and later ones are dropped", n.title);
    _logged = true;
    return n.id != 0 ? n.id : newId();
}

}  // namespace tw
