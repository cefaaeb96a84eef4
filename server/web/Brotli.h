#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace tw::server::web {

constexpr int kBestBrotliQuality = 11;

// The brotli stream of `data` at this quality (0 to 11); nullopt when the encoder fails.
std::optional<std::string> brotliCompress(std::string_view data, int quality);

}  // namespace tw::server::web
