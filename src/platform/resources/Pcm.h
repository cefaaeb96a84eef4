#pragma once

#include <cstdint>
#include <vector>

namespace tw {

// Interleaved signed 16-bit samples.
struct Pcm {
    int sampleRate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;
    bool loop = false;  // music tracks loop seamlessly from the last frame back to the first
};

}  // namespace tw
