/*
 * Walks a replay string once from left to right, checking it and summing it up in the same pass.
 * parseReplay cuts a piece at each '|', splitSample cuts that into three views, and readTenths and
 * readCount turn the views into numbers. The first broken rule ends the walk with nullopt, so a
 * caller gets a complete summary or none.
 */
#include "protocol/ReplayString.h"

namespace tw::server {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Non-negative decimal without leading zeros, at most 9 digits.
std::optional<int32_t> readCount(std::string_view s) {
    // Nine digits stop at 999,999,999, so the int32_t sum below cannot overflow. "0" passes, "007"
    // and "" do not.
    if (s.empty() || s.size() > 9 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    int32_t v = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "12.3" -> 123 tenths; exactly one digit after the point.
std::optional<int32_t> readTenths(std::string_view s) {
    auto dot = s.find('.');
    if (dot == std::string_view::npos || dot + 2 != s.size()) return std::nullopt;
    auto whole = readCount(s.substr(0, dot));
    // The bound on the whole part keeps the result at or below 99,999,999 tenths.
    if (!whole || *whole > 9'999'999 || !isDigit(s[dot + 1])) return std::nullopt;
    return *whole * 10 + (s[dot + 1] - '0');
}

struct Fields {
    std::string_view time, score, rubies;
};

std::optional<Fields> splitSample(std::string_view piece) {
    auto a = piece.find(',');
    if (a == std::string_view::npos) return std::nullopt;
    auto b = piece.find(',', a + 1);
    if (b == std::string_view::npos || piece.find(',', b + 1) != std::string_view::npos) return std::nullopt;
    return Fields{piece.substr(0, a), piece.substr(a + 1, b - a - 1), piece.substr(b + 1)};
}

}  // namespace

std::optional<ReplaySummary> parseReplay(std::string_view replay, std::size_t maxSamples) {
    // Caps the length before any parsing: with the default 5000 samples, at most 5001 * 32 =
    // 160,032 characters.
    if (replay.empty() || replay.size() > (maxSamples + 1) * 32) return std::nullopt;
    ReplaySummary out;
    int32_t lastTime = 0;
    std::size_t start = 0;
    bool ended = false;
    while (start <= replay.size()) {
        if (ended) return std::nullopt;  // something after the end mark
        auto bar = replay.find('|', start);
        std::string_view piece =
            replay.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        auto f = splitSample(piece);
        if (!f) return std::nullopt;
        auto t = readTenths(f->time);
        if (!t || *t < lastTime) return std::nullopt;
        lastTime = *t;
        if (f->score == "END") {
            if (f->rubies != "END" || out.samples == 0) return std::nullopt;
            out.endTenths = *t;
            ended = true;
        } else {
            auto score = readCount(f->score);
            auto rubies = readCount(f->rubies);
            // The score has to equal the number of samples read so far: after "0.0,0,30|2.5,1,30"
            // the next one must be 2.
            if (!score || !rubies || *score != out.samples) return std::nullopt;
            if (static_cast<std::size_t>(++out.samples) > maxSamples) return std::nullopt;
            out.score = *score;
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    if (!ended) return std::nullopt;
    return out;
}

}  // namespace tw::server
