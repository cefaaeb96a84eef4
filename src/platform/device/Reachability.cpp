/*
 * Walks the system's interface addresses and stops at the first one that passes the flag and
 * address checks.
 */
#include "platform/device/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spdlog/spdlog.h>

namespace tw {

bool hasUsableNetworkInterface() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        spdlog::warn("getifaddrs failed; the network counts as unreachable");
        return false;
    }
    bool found = false;
    // Stopping on found matters: a later address would otherwise overwrite the result.
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An entry can lack an address, so this test must come before sa_family is read.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
        if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_RUNNING)) continue;
        if (a->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            uint32_t addr = ntohl(in->sin_addr.s_addr);
            found = addr != INADDR_ANY && (addr >> 16) != 0xA9FE;  // 169.254/16 is link-local
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            found = !IN6_IS_ADDR_LINKLOCAL(&in6->sin6_addr) && !IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr) &&
                    !IN6_IS_ADDR_UNSPECIFIED(&in6->sin6_addr);
        }
    }
    // The list belongs to the caller of getifaddrs; the loop has no early return, so this is
    // reached.
    freeifaddrs(list);
    return found;
}

}  // namespace tw
