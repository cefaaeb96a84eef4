/*
 * Answers two questions about a served file from its name alone: which MIME type it has and
 * whether compressing it pays, and whether its name holds a content hash. The file itself is not
 * opened.
 */
#include "web/ContentTypes.h"

#include <array>
#include <cctype>
#include <utility>

namespace tw::server::web {

namespace {

// The cast to unsigned char matters because std::tolower is undefined for negative values.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isHexRun(std::string_view s) {
    // The minimum of 8 keeps short words that happen to be hex, such as "add" or "face", from
    // passing as hashes.
    if (s.size() < 8 || s.size() > 64) return false;
    for (char c : s) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

ContentType contentTypeFor(std::string_view fileName) {
    // Keys are lower case and without the dot, as the lookup compares them with a lowered
    // extension: "photo.PNG" finds "png".
    static constexpr std::array<std::pair<std::string_view, ContentType>, 24> kTypes{{
        {"html", {"text/html; charset=utf-8", true}},
        {"htm", {"text/html; charset=utf-8", true}},
        {"js", {"text/javascript; charset=utf-8", true}},
        {"mjs", {"text/javascript; charset=utf-8", true}},
        {"css", {"text/css; charset=utf-8", true}},
        {"json", {"application/json", true}},
        {"map", {"application/json", true}},
        {"webmanifest", {"application/manifest+json", true}},
        {"wasm", {"application/wasm", true}},
        {"data", {"application/octet-stream", true}},
        {"txt", {"text/plain; charset=utf-8", true}},
        {"svg", {"image/svg+xml", true}},
        {"ico", {"image/x-icon", true}},
        {"ttf", {"font/ttf", true}},
        {"otf", {"font/otf", true}},
        {"wav", {"audio/wav", true}},
        {"png", {"image/png", false}},
        {"jpg", {"image/jpeg", false}},
        {"jpeg", {"image/jpeg", false}},
        {"webp", {"image/webp", false}},
        {"gif", {"image/gif", false}},
        {"woff2", {"font/woff2", false}},
        {"ogg", {"audio/ogg", false}},
        {"gz", {"application/gzip", false}},
    }};
    const auto dot = fileName.rfind('.');
    if (dot != std::string_view::npos) {
        const std::string ext = lower(fileName.substr(dot + 1));
        for (const auto& [name, type] : kTypes) {
            if (name == ext) return type;
        }
    }
    return {"application/octet-stream", true};
}

bool hasContentHash(std::string_view fileName) {
    // The parts between dots or dashes before the extension.
    const auto dot = fileName.rfind('.');
    std::string_view stem = fileName.substr(0, dot);
    std::size_t start = 0;
    // The `<=` admits one empty last part when the stem ends in a separator; it fails the length
    // test and the next start ends the loop.
    while (start <= stem.size()) {
        auto end = stem.find_first_of(".-", start);
        if (end == std::string_view::npos) end = stem.size();
        // The first part is never taken for a hash: in "app.3f9a1c2b.js" the part at 4 matches,
        // while "3f9a1c2b.js" gives false.
        if (start > 0 && isHexRun(stem.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace tw::server::web
