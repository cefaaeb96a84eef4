#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// The game's read-only data files (settings, word tables, board data), by a path relative to
// the asset root that the app chose: "settings.json", "lang/en.txt". The platform reads them
// from disk; a browser or phone build may pack them. Paths are relative and never leave the root.
class AssetSource {
public:
    virtual ~AssetSource() = default;

    // The whole asset as bytes; nullopt when it does not exist, cannot be read or the path is
    // not a plain relative one.
    virtual std::optional<std::vector<uint8_t>> readBytes(std::string_view path) const = 0;
    // The same, as text (no conversion: the game's text assets are UTF-8).
    virtual std::optional<std::string> readText(std::string_view path) const = 0;
    // Where the asset would be, for log lines ("/usr/share/twinline/lang/en.txt").
    virtual std::string describe(std::string_view path) const = 0;

    // A relative path of plain names: not empty, not absolute, no "." or ".." part, no "\\",
    // no NUL. What a caller builds from a language code or a layout name cannot reach
    // outside the root.
    static bool isPlainRelativePath(std::string_view path) {
        if (path.empty() || path.front() == '/') return false;
        size_t start = 0;
        while (start <= path.size()) {
            size_t end = path.find('/', start);
            if (end == std::string_view::npos) end = path.size();
            std::string_view part = path.substr(start, end - start);
            if (part.empty() || part == "." || part == "..") return false;
            start = end + 1;
        }
        return path.find('\\') == std::string_view::npos && path.find('\0') == std::string_view::npos;
    }
};

}  // namespace tw
