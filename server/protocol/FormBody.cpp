/*
 * Parses a URL-encoded form body. The text is cut at '&' and at the first '=' before decoding, so
 * an escaped "%26" or "%3D" stays part of its value.
 */
#include "protocol/FormBody.h"

namespace tw::server {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A broken escape is kept as text: "a%20b" gives "a b", while "100%" and "%zz" stay unchanged.
std::string decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

// Empty pairs are skipped, and a key without '=' gets an empty value: "a=1&&b" gives a = "1" and b
// = "".
Form parseFormBody(std::string_view body) {
    Form form;
    std::size_t start = 0;
    while (start < body.size()) {
        auto amp = body.find('&', start);
        auto pair = body.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!pair.empty()) {
            auto eq = pair.find('=');
            if (eq == std::string_view::npos) {
                form.emplace(decode(pair), std::string());
            } else {
                form.emplace(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
            }
        }
        if (amp == std::string_view::npos) break;
        start = amp + 1;
    }
    return form;
}

}  // namespace tw::server
