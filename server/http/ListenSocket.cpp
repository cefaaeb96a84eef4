/*
 * Turns a host name and port into one listening TCP socket. The name is resolved to a list of
 * addresses, tried in turn until one can be opened, bound and listened on; that descriptor then
 * belongs to the caller. On failure the result keeps fd -1 and the text of the last error met.
 */
#include "http/ListenSocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tw::server {

ListenResult openListenSocket(const std::string& host, int port, bool reusePort) {
    ListenResult out;
    std::string name = host;
    // getaddrinfo wants an IPv6 address bare, so "[::1]" becomes "::1".
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = ::getaddrinfo(name.c_str(), service.c_str(), &hints, &found); rc != 0) {
        out.error = ::gai_strerror(rc);
        return out;
    }
    for (addrinfo* ai = found; ai; ai = ai->ai_next) {
        int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            out.error = std::strerror(errno);
            continue;
        }
        // SO_REUSEADDR only lets a restart bind past connections in TIME_WAIT; on Linux it never
        // lets a second listener in.
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        if (reusePort) ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof(one));
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
            out.error = std::strerror(errno);
            ::close(fd);
            continue;
        }
        sockaddr_storage bound{};
        socklen_t len = sizeof(bound);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
        // Read back from the socket, since for port 0 the kernel has chosen the number.
        out.port = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                     : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
        out.fd = fd;
        // An earlier address may have failed and left its text here, which must not go out with a
        // working socket.
        out.error.clear();
        break;
    }
    ::freeaddrinfo(found);
    return out;
}

}  // namespace tw::server
