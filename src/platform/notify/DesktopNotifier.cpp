/*
 * Shows one desktop notification over the D-Bus session bus and waits to learn what became of it.
 * showDesktopNotice() connects, subscribes to the service's signals, sends the request and
 * receives an id; it then handles bus messages and sleeps by turns until a signal with that id
 * arrives or the time is up. onSignal() runs inside sd_bus_process() on the same thread, so the
 * list it fills needs no lock.
 */
#include "platform/notify/DesktopNotifier.h"

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace tw {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

// A signal copied out of its message; action stays empty for NotificationClosed.
struct Signal {
    std::string member;
    uint32_t id = 0;
    std::string action;
};

int onSignal(sd_bus_message* m, void* user, sd_bus_error*) {
    auto* seen = static_cast<std::vector<Signal>*>(user);
    Signal s;
    s.member = sd_bus_message_get_member(m) ? sd_bus_message_get_member(m) : "";
    if (s.member == "ActionInvoked") {
        const char* action = nullptr;
        if (sd_bus_message_read(m, "us", &s.id, &action) < 0) return 0;
        // The text belongs to the message and goes away with it, so it is copied.
        s.action = action ? action : "";
    } else if (s.member == "NotificationClosed") {
        uint32_t reason = 0;
        if (sd_bus_message_read(m, "uu", &s.id, &reason) < 0) return 0;
    } else {
        return 0;
    }
    seen->push_back(std::move(s));
    return 0;
}

// sd-bus reports errors as negative errno values, hence the turned sign: -2 is looked up as 2.
std::string why(const char* what, int r) { return std::string(what) + ": " + std::strerror(-r); }

// Releases the connection on every way out of showDesktopNotice(). Both calls accept null, so a
// failed open or match needs no special case.
struct Bus {
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    ~Bus() {
        sd_bus_slot_unref(slot);
        sd_bus_flush_close_unref(bus);
    }
};
}  // namespace

// A notification body may contain simple markup, so plain text has its special characters
// replaced. Each character is looked at once, so the ampersand of a replacement is not replaced
// again.
std::string escapeNoticeBody(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

NoticeOutcome showDesktopNotice(const DesktopNotice& notice, std::chrono::milliseconds timeout,
                                std::string& error) {
    Bus b;
    int r = sd_bus_open_user(&b.bus);
    if (r < 0) {
        error = why("no session bus", r);
        return NoticeOutcome::Unavailable;
    }
    std::vector<Signal> seen;
    // Listen before asking, so an answer that comes at once is not missed.
    r = sd_bus_match_signal(b.bus, &b.slot, nullptr, kPath, kService, nullptr, onSignal, &seen);
    if (r < 0) {
        error = why("cannot listen on the session bus", r);
        return NoticeOutcome::Unavailable;
    }
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error err = SD_BUS_ERROR_NULL;
    std::string body = escapeNoticeBody(notice.message);
    r = sd_bus_message_new_method_call(b.bus, &call, kService, kPath, kService, "Notify");
    // The 0 asks for a new notification instead of replacing an earlier one. Once r is negative
    // the later steps are skipped, so the first error is the one reported.
    if (r >= 0)
        r = sd_bus_message_append(call, "susss", notice.appName.c_str(), 0u, notice.icon.c_str(),
                                  notice.title.c_str(), body.c_str());
    // Actions travel as pairs of key and label, and the 2 counts strings, not pairs. The key
    // "default" is what the wait below looks for in ActionInvoked.
    if (r >= 0) r = sd_bus_message_append(call, "as", 2, "default", "Open");
    if (r >= 0)
        r = sd_bus_message_append(call, "a{sv}", 2, "desktop-entry", "s", notice.desktopEntry.c_str(),
                                  "urgency", "y", uint8_t{1});
    // Never expires on its own: a reminder is for a player who is away, and some servers
    // (notification-daemon) drop an expired one without telling us, leaving nothing to click.
    if (r >= 0) r = sd_bus_message_append(call, "i", 0);
    if (r < 0) {
        sd_bus_message_unref(call);
        error = why("cannot build the notification", r);
        return NoticeOutcome::Unavailable;
    }
    // The limit is in microseconds, so the service has 10 seconds to reply.
    r = sd_bus_call(b.bus, call, 10'000'000, &err, &reply);
    sd_bus_message_unref(call);
    if (r < 0) {
        error = std::string("no notification service: ") + (err.message ? err.message : std::strerror(-r));
        sd_bus_error_free(&err);
        return NoticeOutcome::Unavailable;
    }
    uint32_t id = 0;
    r = sd_bus_message_read(reply, "u", &id);
    sd_bus_message_unref(reply);
    if (r < 0) {
        error = why("odd answer from the notification service", r);
        return NoticeOutcome::Unavailable;
    }

    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        for (const Signal& s : seen) {
            // The subscription has no filter by id, so signals about other notifications land in
            // seen too and are passed over.
            if (s.id != id) continue;
            if (s.member == "ActionInvoked" && s.action == "default") return NoticeOutcome::Activated;
            if (s.member == "NotificationClosed") return NoticeOutcome::Closed;
        }
        seen.clear();
        r = sd_bus_process(b.bus, nullptr);
        if (r < 0) {
            error = why("session bus lost", r);
            // Closed and not Unavailable, because the notification had already been accepted when
            // the bus failed.
            return NoticeOutcome::Closed;
        }
        // A message was handled and may have been our signal, so seen is checked again before any
        // sleep.
        if (r > 0) continue;
        auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            // Nobody hears its action any more: take it off the screen.
            sd_bus_call_method(b.bus, kService, kPath, kService, "CloseNotification", nullptr, nullptr, "u",
                               id);
            return NoticeOutcome::TimedOut;
        }
        r = sd_bus_wait(b.bus, static_cast<uint64_t>(left.count()));
        // An interrupted wait is no error: the loop goes round and works out the remaining time
        // afresh.
        if (r < 0 && r != -EINTR) {
            error = why("session bus lost", r);
            return NoticeOutcome::Closed;
        }
    }
}

}  // namespace tw
