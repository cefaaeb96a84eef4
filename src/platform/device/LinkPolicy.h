#pragma once
#include <string_view>

namespace tw {

// Whether a link may be handed to the desktop's opener. Allowed: http://, https:// (with a
// host), and the two store schemes market:// and itms-apps:// (scheme case-insensitive);
// printable ASCII only, no spaces, at most 2048 bytes. Everything else (file:, javascript:,
// custom handlers, text that could read as an option) is refused.
bool isOpenableLink(std::string_view url);

}  // namespace tw
