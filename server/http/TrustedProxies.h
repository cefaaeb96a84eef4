#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw::server {

// The proxies whose X-Forwarded-For is believed (given as ADDR/PREFIX, IPv4 or IPv6), and the
// client's address worked out from it: the right-most address, over every X-Forwarded-For line
// taken in order, that is not one of them. A connection from anyone else keeps its own address,
// whatever it sends.
class TrustedProxies {
public:
    // Adds "ADDR/PREFIX" or a bare address; false (with the reason) when it is not one.
    bool add(std::string_view range, std::string& error);
    bool empty() const { return _ranges.empty(); }
    bool trusts(std::string_view address) const;

    // `peer` is the connection's address; `forwarded` the values of its X-Forwarded-For lines.
    std::string clientAddress(const std::string& peer, const std::vector<std::string_view>& forwarded) const;

private:
    struct Address {
        std::array<uint8_t, 16> bytes{};
        bool v6 = false;
    };
    struct Range {
        Address base;
        int prefix = 0;
    };
    static std::optional<Address> _parse(std::string_view text);
    static std::string _text(const Address& a);
    bool _trusts(const Address& a) const;

    std::vector<Range> _ranges;
};

}  // namespace tw::server
