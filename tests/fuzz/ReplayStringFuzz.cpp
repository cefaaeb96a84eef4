// Replay strings: another player's record, as the server stores it and the game replays it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "account/wire/ReplayString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto summary = tw::wire::parseReplay(text);
    auto samples = tw::wire::readReplaySamples(text);
    if (samples.size() > tw::wire::kMaxReplaySamples) std::abort();
    // A record the server accepts replays in full, up to its end mark.
    if (summary && static_cast<std::size_t>(summary->samples) < tw::wire::kMaxReplaySamples) {
        if (samples.size() != static_cast<std::size_t>(summary->samples) + 1) std::abort();
        if (!samples.back().end || samples.back().tenths != summary->endTenths) std::abort();
        if (summary->samples > 0 && samples[samples.size() - 2].score != summary->score) std::abort();
    }
    return 0;
}
