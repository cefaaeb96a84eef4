#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tw::server::web {

// The gzip stream of `data` at the best compression (files are compressed once and kept);
// nullopt when zlib fails.
std::optional<std::string> gzipCompress(std::string_view data);

}  // namespace tw::server::web
