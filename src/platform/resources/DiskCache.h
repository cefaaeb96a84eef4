#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources/Image.h"
#include "platform/resources/Pcm.h"

namespace tw {

// Made resources kept between runs, so start-up does not pay for synthesis and emoji
// rendering twice. Files are named by a hash of what made them; a changed recipe, picture
// list or font simply misses. Unreadable or short files count as misses.
class DiskCache {
public:
    // $XDG_CACHE_HOME/twinline, else ~/.cache/twinline; empty when neither is known.
    static std::string defaultDir();

    explicit DiskCache(std::string dir);  // empty dir: caching off
    bool enabled() const { return !dir_.empty(); }

    std::optional<Pcm> readSound(const std::string& name, uint64_t hash) const;
    void writeSound(const std::string& name, uint64_t hash, const Pcm& pcm) const;

    // A set of pictures (a collection's glyphs); absent pictures are kept as empty images.
    std::optional<std::vector<Image>> readPictures(const std::string& name, uint64_t hash,
                                                   size_t count) const;
    void writePictures(const std::string& name, uint64_t hash, const std::vector<Image>& pictures) const;

private:
    std::string file(const std::string& kind, const std::string& name, uint64_t hash) const;
    void writeAtomically(const std::string& kind, const std::string& name, const std::string& path,
                         const std::string& bytes) const;
    std::string dir_;
};

uint64_t fnv1a(std::string_view data, uint64_t seed = 1469598103934665603ull);

}  // namespace tw
