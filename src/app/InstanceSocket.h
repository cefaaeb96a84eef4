#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "engine/Notifications.h"

namespace tw {

// One running game per user: the running game listens on a Unix socket in $XDG_RUNTIME_DIR, and
// a later process (started from a notification) hands it the notification and exits. Only the
// same user's processes are heard.
class InstanceSocket {
public:
    InstanceSocket() = default;
    ~InstanceSocket() { stop(); }
    InstanceSocket(const InstanceSocket&) = delete;
    InstanceSocket& operator=(const InstanceSocket&) = delete;

    // $XDG_RUNTIME_DIR/twinline.sock when that folder exists, is the user's own and closed to
    // others; otherwise nothing, with the reason.
    static std::optional<std::filesystem::path> defaultPath(std::string& why);

    // Hands `opened` (or a plain return, when empty) to the game listening at `path`. False when
    // no game of this user listens there.
    static bool handTo(const std::filesystem::path& path, const std::optional<OpenedNotification>& opened,
                       std::string& error);

    // Listens at `path`; every message reaches `onMessage` on the socket's own thread. False
    // when another game already listens there or the socket cannot be made.
    using Handler = std::function<void(std::optional<OpenedNotification>)>;
    bool listen(const std::filesystem::path& path, Handler onMessage, std::string& error);
    void stop();

    // The largest message read; a longer one is dropped.
    static constexpr size_t kMaxMessageBytes = 64 * 1024;

private:
    void _serve();
    void _serveClient(int fd);

    std::filesystem::path _path;
    Handler _onMessage;
    int _listenFd = -1;
    int _wakeRead = -1, _wakeWrite = -1;
    std::thread _worker;
};

}  // namespace tw
