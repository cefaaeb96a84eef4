#pragma once
#include <string_view>

namespace tw {

// True when some network interface other than loopback is up and running with a routable
// address (not link-local). Sends nothing; it says a network may be there.
bool hasUsableNetworkInterface();

// The address's host is this machine (127.0.0.0/8, localhost, ::1): a game server there needs
// no network interface to be reached.
bool isLoopbackUrl(std::string_view url);

}  // namespace tw
