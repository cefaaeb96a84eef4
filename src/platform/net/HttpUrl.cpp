/*
 * Judges an address by its text alone, without resolving it: first the scheme, then the start of
 * the host, then every character.
 */
#include "platform/net/HttpUrl.h"

#include <cctype>
#include <string_view>

namespace tw {

namespace {
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower((unsigned char)s[i]) != prefix[i]) return false;
    }
    return true;
}
}  // namespace

bool isHttpUrl(const std::string& url) {
    std::string_view rest;
    if (startsWithNoCase(url, "http://")) {
        rest = std::string_view(url).substr(7);
    } else if (startsWithNoCase(url, "https://")) {
        rest = std::string_view(url).substr(8);
    } else {
        return false;
    }
    if (rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#') return false;
    // Control characters and spaces would let the address carry a second request line.
    for (char c : url) {
        if ((unsigned char)c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

}  // namespace tw
