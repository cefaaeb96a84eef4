#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tw::server::web {

// The file a decoded request path names inside the site, as a relative path: "/" and any path
// ending in "/" name that folder's index.html. nullopt for a path that could leave the folder or
// reach a hidden file: an element "." or "..", one starting with a dot, an empty element, a NUL
// or a backslash.
std::optional<std::string> sitePath(std::string_view requestPath);

}  // namespace tw::server::web
