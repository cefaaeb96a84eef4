/*
 * Filters links by an allow-list: length and characters first, then the lower-cased scheme, then
 * what follows it.
 */
#include "platform/device/LinkPolicy.h"

#include <array>
#include <string>

namespace tw {

bool isOpenableLink(std::string_view url) {
    if (url.empty() || url.size() > 2048) return false;
    for (char c : url)
        if (c <= 0x20 || c >= 0x7F) return false;  // also rejects every non-ASCII byte
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme(url.substr(0, colon));
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static constexpr std::array<std::string_view, 4> kSchemes{"http", "https", "market", "itms-apps"};
    bool known = false;
    for (auto s : kSchemes) known = known || scheme == s;
    // With nothing after the colon, substr starts at the end of the text and yields an empty view
    // instead of throwing.
    if (!known || url.substr(colon + 1, 2) != "//") return false;
    std::string_view rest = url.substr(colon + 3);
    if (scheme == "http" || scheme == "https") return !rest.empty() && rest[0] != '/';
    return !rest.empty();
}

}  // namespace tw
