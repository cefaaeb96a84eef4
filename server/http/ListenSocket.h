#pragma once
#include <string>

namespace tw::server {

struct ListenResult {
    int fd = -1;  // non-blocking, listening; -1 on failure
    int port = 0;
    std::string error;
};

// Binds and listens on host:port (port 0: any free one). A port that another socket holds is
// refused unless `reusePort` asks to share it with processes that also ask (SO_REUSEPORT).
ListenResult openListenSocket(const std::string& host, int port, bool reusePort);

}  // namespace tw::server
