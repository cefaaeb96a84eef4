/*
 * Works out which client address to believe when connections come through proxies. add() stores
 * address ranges, and clientAddress() walks the forwarded entries back from the peer for as long
 * as the hops fall inside those ranges. Addresses are compared as bytes with a family flag, so
 * different spellings of one address match. The ranges are the only state.
 */
#include "http/TrustedProxies.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace tw::server {

namespace {

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// An IPv4 address mapped into IPv6 counts as the IPv4 address, as the loops report peers.
std::optional<TrustedProxies::Address> TrustedProxies::_parse(std::string_view text) {
    // INET6_ADDRSTRLEN counts the closing zero, so shorter text leaves the zeroed buffer
    // terminated, as inet_pton needs.
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) return std::nullopt;
    char buffer[INET6_ADDRSTRLEN] = {};
    std::memcpy(buffer, text.data(), text.size());
    Address a;
    if (::inet_pton(AF_INET, buffer, a.bytes.data()) == 1) return a;
    in6_addr six{};
    if (::inet_pton(AF_INET6, buffer, &six) != 1) return std::nullopt;
    if (IN6_IS_ADDR_V4MAPPED(&six)) {
        // The last four of the sixteen bytes hold the IPv4 address; v6 is left unset, so IPv4
        // ranges apply to it.
        std::memcpy(a.bytes.data(), &six.s6_addr[12], 4);
        return a;
    }
    std::memcpy(a.bytes.data(), six.s6_addr, 16);
    a.v6 = true;
    return a;
}

std::string TrustedProxies::_text(const Address& a) {
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(a.v6 ? AF_INET6 : AF_INET, a.bytes.data(), text, sizeof(text));
    return text;
}

bool TrustedProxies::add(std::string_view range, std::string& error) {
    const auto slash = range.find('/');
    const auto base = _parse(range.substr(0, slash));
    if (!base) {
        error = "not an IPv4 or IPv6 address: " + std::string(range);
        return false;
    }
    const int most = base->v6 ? 128 : 32;
    // Without a slash the full length stands, so the range is that single address.
    int prefix = most;
    if (slash != std::string_view::npos) {
        const std::string_view digits = range.substr(slash + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        // Comparing end with the end of the digits refuses trailing text such as "24x".
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || prefix < 0 ||
            prefix > most) {
            error = "the prefix length of " + std::string(range) + " must be 0 to " + std::to_string(most);
            return false;
        }
    }
    _ranges.push_back({*base, prefix});
    return true;
}

bool TrustedProxies::_trusts(const Address& a) const {
    for (const Range& r : _ranges) {
        if (r.base.v6 != a.v6) continue;
        // Whole bytes are compared first, then the remaining bits. A prefix of 12 gives one whole
        // byte and 4 bits, with mask 0xF0: second bytes 16 and 20 match, 16 and 32 do not. Prefix
        // 0 compares nothing and matches its whole address family.
        const int whole = r.prefix / 8;
        if (std::memcmp(r.base.bytes.data(), a.bytes.data(), static_cast<std::size_t>(whole)) != 0) continue;
        const int rest = r.prefix % 8;
        // For a full-length prefix whole is already past the last address byte, so no further byte
        // may be read.
        if (rest != 0) {
            const auto mask = static_cast<uint8_t>(0xFF << (8 - rest));
            if ((r.base.bytes[static_cast<std::size_t>(whole)] & mask) !=
                (a.bytes[static_cast<std::size_t>(whole)] & mask))
                continue;
        }
        return true;
    }
    return false;
}

bool TrustedProxies::trusts(std::string_view address) const {
    const auto a = _parse(address);
    return a && _trusts(*a);
}

std::string TrustedProxies::clientAddress(const std::string& peer,
                                          const std::vector<std::string_view>& forwarded) const {
    // A peer outside the ranges could write anything in the header, so its entries are ignored.
    if (!trusts(peer)) return peer;
    std::string client = peer;
    // Right to left: each trusted hop vouches for the one before it.
    for (auto line = forwarded.rbegin(); line != forwarded.rend(); ++line) {
        // With peer P and the line "A, B, C", where P and C are trusted and B is not, C is passed
        // and B is returned; A is never read.
        std::string_view rest = *line;
        while (!rest.empty()) {
            const auto comma = rest.rfind(',');
            const std::string_view entry =
                trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
            if (entry.empty()) continue;
            const auto a = _parse(entry);
            // What a trusted hop wrote that is no address: the hop itself is the last one known.
            if (!a) return client;
            // Written back from the bytes, so the result has one spelling however the hop wrote
            // it.
            client = _text(*a);
            if (!_trusts(*a)) return client;
        }
    }
    return client;  // every hop is trusted: the left-most is the client
}

}  // namespace tw::server
