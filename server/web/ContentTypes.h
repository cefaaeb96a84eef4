#pragma once
#include <string>
#include <string_view>

namespace tw::server::web {

struct ContentType {
    std::string_view mime;
    bool compressible;  // false for formats that are compressed already
};

// The type a browser needs for a file name, by its extension (wasm must be application/wasm for
// streaming compilation); application/octet-stream for anything unknown.
ContentType contentTypeFor(std::string_view fileName);

// A name that carries a hash of its content ("app.3f9a1c2b.js"): such a file never changes under
// its name, so browsers may keep it for good.
bool hasContentHash(std::string_view fileName);

}  // namespace tw::server::web
