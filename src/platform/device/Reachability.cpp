/*
 * Judges from local data alone whether a network may be reachable. One function walks the system's
 * interface list until an address qualifies; the other picks the host out of a URL's text, with no
 * name lookup.
 */
#include "platform/device/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spdlog/spdlog.h>

#include <string>

namespace tw {

bool hasUsableNetworkInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        spdlog::warn("getifaddrs failed; the network counts as unreachable");
        return false;
    }
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An interface can be listed without an address, so the pointer is checked before its
        // family is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            // The address is in network byte order; after ntohl the top 16 bits are its first two
            // numbers, 169.254 being 0xA9FE.
            uint32_t addr = ntohl(in->sin_addr.s_addr);
            found = addr != INADDR_ANY && (addr >> 16) != 0xA9FE;  // 169.254/16 is link-local
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            found = !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) &&
                    !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
        }
    }
    freeifaddrs(list);
    return found;
}

bool isLoopbackUrl(std::string_view url) {
    size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return false;
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    std::string_view host;
    // An IPv6 host contains colons itself, so it is taken from its brackets before the port is cut
    // at a colon.
    if (!rest.empty() && rest.front() == '[') {
        size_t close = rest.find(']');
        if (close == std::string_view::npos) return false;
        host = rest.substr(1, close - 1);
        return host == "::1";
    }
    host = rest.substr(0, rest.find(':'));
    if (host == "localhost") return true;
    in_addr a{};
    // inet_pton needs a terminated string, which a string_view does not promise.
    std::string h(host);
    return inet_pton(AF_INET, h.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

}  // namespace tw
