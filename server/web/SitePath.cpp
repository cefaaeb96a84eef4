/*
 * Turns a decoded request path into a relative file name by looking at its text alone; nothing is
 * normalised, so a doubtful path is refused whole.
 */
#include "web/SitePath.h"

namespace tw::server::web {

std::optional<std::string> sitePath(std::string_view path) {
    if (path.empty() || path[0] != '/') return std::nullopt;
    if (path.find('\0') != std::string_view::npos || path.find('\\') != std::string_view::npos) {
        return std::nullopt;
    }
    std::string rel(path.substr(1));
    if (rel.empty() || rel.back() == '/') rel += "index.html";
    std::size_t start = 0;
    // Checks one element per turn: "/docs/" became "docs/index.html" and passes, "/a/../b" fails
    // at "..", and "//x" fails at its empty first element.
    while (start <= rel.size()) {
        auto slash = rel.find('/', start);
        std::string_view element = std::string_view(rel).substr(
            start, slash == std::string::npos ? std::string_view::npos : slash - start);
        // A leading dot covers ".", ".." and hidden files such as .git alike.
        if (element.empty() || element[0] == '.') return std::nullopt;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return rel;
}

}  // namespace tw::server::web
