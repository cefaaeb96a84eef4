#pragma once
#include <string>

namespace tw {

// The game server of a run: "none" (offline), "local" (a twinline-server started beside the
// game) or a base address (http:// or https://, ending in "/").
// The first given of: `flag` (--server, or the driver's "server"), TWINLINE_SERVER, the build's
// "apiURL" setting. With none of them the game uses "local" and the driver and screenshots
// `fallback` ("none").
std::string chooseServer(const std::string& flag, const std::string& fallback = "local");

// "none", "local" or an http(s) address, with "/" added where it is missing; "" when the
// text is none of these.
std::string normalizeServer(const std::string& text);

}  // namespace tw
