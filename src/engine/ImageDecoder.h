#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace tw {

// A downloaded picture after decoding: `picture` is a resource path that sprites and images can
// show (setSprite), valid for the rest of the run unless the decoder had to forget it.
struct DecodedPicture {
    std::string picture;  // empty on failure
    int width = 0, height = 0;
    std::string error;  // why it failed; empty on success
    bool ok() const { return error.empty() && !picture.empty(); }
};

using DecodeCallback = std::function<void(const DecodedPicture&)>;

// Turns image file bytes (PNG, JPEG, GIF, BMP) into a picture resource. Decoding runs off the
// main thread; `done` runs once on the main thread, through the engine's task queue, unless
// the decoder shuts down first. Bad, unknown or oversized images fail with an error text and
// never crash.
class ImageDecoder {
public:
    virtual ~ImageDecoder() = default;
    virtual void decode(std::string bytes, DecodeCallback done) = 0;
    // Never forget this picture (the player's own avatar); others may be dropped, oldest first,
    // once many were decoded.
    virtual void keep(const std::string& picture) = 0;
    // Decodes not yet started and not yet answered.
    virtual size_t pending() const = 0;
};

}  // namespace tw
