#pragma once
#include <httplib.h>

namespace tw::server {

// httplib's server with its own connection loop: an answer is gathered and leaves in one send()
// (httplib sends the head and the body apart, each after a poll), and a read polls only when
// nothing is waiting on the socket. Requests are still handled by httplib itself.
class OneSendServer : public httplib::Server {
private:
    bool process_and_close_socket(socket_t sock) override;
};

}  // namespace tw::server
