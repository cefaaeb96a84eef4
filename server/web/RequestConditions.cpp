/*
 * Evaluates two kinds of request header: a list of codings with q weights, and a list of entity
 * tags to compare with the current one. Both functions cut the header at commas and work on views
 * into it, without changing the caller's text.
 */
#include "web/RequestConditions.h"

#include <cctype>
#include <string>

namespace tw::server::web {

namespace {

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The q parameter of one coding's parameters ("q=0.5"); 1 when absent, 0 when unreadable.
double quality(std::string_view params) {
    // Takes one parameter per pass, split at semicolons, and stops at the first q; others are
    // skipped.
    while (!params.empty()) {
        auto semi = params.find(';');
        std::string_view p = trim(params.substr(0, semi));
        params = semi == std::string_view::npos ? std::string_view() : params.substr(semi + 1);
        if (p.size() >= 2 && (p[0] == 'q' || p[0] == 'Q') && p[1] == '=') {
            std::string value(trim(p.substr(2)));
            // Five characters fit a weight with three decimals, such as "0.125".
            if (value.empty() || value.size() > 5) return 0;
            for (char c : value) {
                if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return 0;
            }
            return std::stod(value);
        }
    }
    return 1;
}

}  // namespace

bool acceptsCoding(std::string_view header, std::string_view wanted) {
    // -1 means not mentioned, which must stay distinct from an explicit q=0 refusal.
    double named = -1, any = -1;
    while (!header.empty()) {
        auto comma = header.find(',');
        std::string_view item = header.substr(0, comma);
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        auto semi = item.find(';');
        std::string_view coding = trim(item.substr(0, semi));
        double q = semi == std::string_view::npos ? 1 : quality(item.substr(semi + 1));
        // x-gzip is the old alias of gzip, so it answers for it.
        if (equalsNoCase(coding, wanted) || (wanted == "gzip" && equalsNoCase(coding, "x-gzip"))) named = q;
        if (coding == "*") any = q;
    }
    // A coding named on its own counts over the wildcard.
    return named >= 0 ? named > 0 : any > 0;
}

bool noneMatchHits(std::string_view header, std::string_view etag) {
    if (trim(header) == "*") return true;
    // Drops the weak marker so that W/"a1" and "a1" compare equal, the weak comparison
    // If-None-Match calls for.
    auto opaque = [](std::string_view tag) {
        tag = trim(tag);
        if (tag.size() > 2 && tag[0] == 'W' && tag[1] == '/') tag.remove_prefix(2);
        return tag;
    };
    const std::string_view wanted = opaque(etag);
    while (!header.empty()) {
        auto comma = header.find(',');
        if (opaque(header.substr(0, comma)) == wanted) return true;
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    }
    return false;
}

}  // namespace tw::server::web
