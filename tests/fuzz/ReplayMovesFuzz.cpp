// A battle upload's moves, played on a seeded deal as the server does: the input is a replay
// string, a newline, then the moves. Nothing may crash; well-formed moves read back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "account/wire/ReplayMoves.h"
#include "service/BoardLimits.h"
#include "service/MoveReplay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto limits = [] {
        std::string error;
        auto l = tw::server::BoardLimits::load(error);
        if (!l) std::abort();
        return *l;
    }();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto cut = text.find('\n');
    const std::string_view replay = text.substr(0, cut);
    const std::string_view moves = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
    if (auto list = tw::wire::parseReplayMoves(moves)) {
        std::string again;
        for (const auto& m : *list) again += (again.empty() ? "" : "|") + tw::wire::replayMove(m);
        if (tw::wire::parseReplayMoves(again) != list) std::abort();
    }
    for (int board : {2, 16, 22}) (void)tw::server::moveMismatch(limits.of(board)->deal, 1, replay, moves);
    return 0;
}
