#pragma once
#include <string_view>

namespace tw::server::web {

// Whether an Accept-Encoding value takes a content coding ("gzip", "br"): named (or "*") with a
// quality above 0. "x-gzip" counts as gzip.
bool acceptsCoding(std::string_view acceptEncoding, std::string_view coding);

// Whether an If-None-Match value names `etag` (weak comparison: a "W/" prefix is ignored) or is "*".
bool noneMatchHits(std::string_view ifNoneMatch, std::string_view etag);

}  // namespace tw::server::web
