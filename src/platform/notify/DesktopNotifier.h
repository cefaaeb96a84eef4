#pragma once
#include <chrono>
#include <string>

namespace tw {

struct DesktopNotice {
    std::string appName = "Twinline";
    std::string icon;  // a file path or an icon name of the theme
    std::string title, message;
    std::string desktopEntry = "twinline";
};

enum class NoticeOutcome { Activated, Closed, TimedOut, Unavailable };

// Shows one notice through the desktop's notification service (org.freedesktop.Notifications
// on the session bus) with a default action. It stays on screen until the player activates or
// closes it, or `timeout` passes and it is closed. Unavailable, with the reason in `error`, when
// no bus or service answers.
NoticeOutcome showDesktopNotice(const DesktopNotice& notice, std::chrono::milliseconds timeout,
                                std::string& error);

// The message as notification bodies take it: servers may read <b>, <a> and entities there.
std::string escapeNoticeBody(const std::string& text);

}  // namespace tw
