#pragma once

namespace tw {

// True when some network interface other than loopback is up and running with a routable
// address (not link-local). Sends nothing; it says a network may be there.
bool hasUsableNetworkInterface();

}  // namespace tw
