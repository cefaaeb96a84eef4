#pragma once
#include <string_view>

namespace tw::server::web {

// Whether an Accept-Encoding value takes gzip: named (or "*") with a quality above 0.
bool acceptsGzip(std::string_view acceptEncoding);

// Whether an If-None-Match value names `etag` (weak comparison: a "W/" prefix is ignored) or is "*".
bool noneMatchHits(std::string_view ifNoneMatch, std::string_view etag);

}  // namespace tw::server::web
