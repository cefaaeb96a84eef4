/*
 * Writes the replay string of a play and reads it in two ways, both cutting pieces with
 * splitSample. parseReplay is strict: it returns a summary only for a complete string in which
 * every piece fits the one before. readReplaySamples is lenient: it takes looser numbers and keeps
 * whatever came before the first bad piece. Times are handled as whole tenths, so text and
 * comparisons stay exact.
 */
#include "account/wire/ReplayString.h"

#include <cmath>
#include <limits>

namespace tw::wire {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Non-negative decimal without leading zeros, at most 9 digits.
std::optional<int32_t> readCount(std::string_view s) {
    // Nine digits reach at most 999999999, so the sum below cannot overflow an int32_t.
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
    // The cap keeps the result at 99999999 tenths or less. The digit after the point exists
    // because dot + 2 equals the size, and ".5" fails in readCount, which refuses empty text.
    if (!whole || *whole > 9'999'999 || !isDigit(s[dot + 1])) return std::nullopt;
    return *whole * 10 + (s[dot + 1] - '0');
}

struct Fields {
    std::string_view time, score, rubies;
};

// Needs exactly two commas but lets the parts be empty, leaving that to the number readers. The
// views point into the caller's text and are valid only as long as it is.
std::optional<Fields> splitSample(std::string_view piece) {
    auto a = piece.find(',');
    if (a == std::string_view::npos) return std::nullopt;
    auto b = piece.find(',', a + 1);
    if (b == std::string_view::npos || piece.find(',', b + 1) != std::string_view::npos) return std::nullopt;
    // For "12.3,4,5" the commas are at 4 and 6, which gives "12.3", "4" and "5".
    return Fields{piece.substr(0, a), piece.substr(a + 1, b - a - 1), piece.substr(b + 1)};
}

}  // namespace

std::optional<ReplaySummary> parseReplay(std::string_view replay, std::size_t maxSamples) {
    // A piece is at most 29 characters plus its bar, so 32 each is enough; the extra one is for
    // the end mark.
    if (replay.empty() || replay.size() > (maxSamples + 1) * 32) return std::nullopt;
    ReplaySummary out;
    int32_t lastTime = 0;
    std::size_t start = 0;
    bool ended = false;
    // Runs once more when start equals the size, so that a bar after the end mark is seen as
    // something following it and refused.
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
            // Both words must be END, and at least one sample must come first.
            if (f->rubies != "END" || out.samples == 0) return std::nullopt;
            out.endTenths = *t;
            ended = true;
        } else {
            auto score = readCount(f->score);
            auto rubies = readCount(f->rubies);
            // The score has to equal the number of samples read so far, which forces 0, 1, 2 and
            // so on. "0.0,0,0|2.5,1,0|4.0,END,END" gives 2 samples, score 1 and an end of 40
            // tenths.
            if (!score || !rubies || *score != out.samples) return std::nullopt;
            if (static_cast<std::size_t>(++out.samples) > maxSamples) return std::nullopt;
            out.score = *score;
        }
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    // A string cut off before its end mark is refused even when each of its samples is good.
    if (!ended) return std::nullopt;
    return out;
}

std::string formatTenths(int32_t tenths) {
    std::string out;
    // The sign is written separately because -5 / 10 is 0 and would lose it: -5 has to come out as
    // "-0.5".
    if (tenths < 0) {
        out += '-';
        tenths = -tenths;
    }
    out += std::to_string(tenths / 10);
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
    return out;
}

int32_t secondsToTenths(double seconds) {
    // Rounding repairs the drift of summed steps: 2.4999998 seconds gives 25 tenths, where a plain
    // cast would give 24.
    double t = std::round(seconds * 10.0);
    if (!(t >= 0)) return 0;  // NaN and negatives
    // Capped before the cast, which is undefined for a double outside the int32_t range; infinity
    // ends here as well.
    if (t > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

std::string replaySample(int32_t tenths, int score, int rubies) {
    return formatTenths(tenths) + ',' + std::to_string(score) + ',' + std::to_string(rubies);
}

std::string replayEndMark(int32_t tenths) { return formatTenths(tenths) + ",END,END"; }

namespace {

// Lenient time for replaying: digits, optionally '.' and digits; rounded to tenths.
std::optional<int32_t> readLenientTenths(std::string_view s) {
    auto dot = s.find('.');
    auto whole = s.substr(0, dot);
    // Eight digits keep the final result, at most 1000000000 tenths, within an int32_t.
    if (whole.empty() || whole.size() > 8) return std::nullopt;
    int64_t w = 0;
    for (char c : whole) {
        if (!isDigit(c)) return std::nullopt;
        w = w * 10 + (c - '0');
    }
    int frac = 0;
    if (dot != std::string_view::npos) {
        auto f = s.substr(dot + 1);
        if (f.empty()) return std::nullopt;
        for (char c : f)
            if (!isDigit(c)) return std::nullopt;
        frac = f[0] - '0';
        // Only the second decimal decides the rounding. "2.97" makes frac 10, and the sum below
        // carries it over: 20 + 10 = 30 tenths.
        if (f.size() > 1 && f[1] >= '5') ++frac;
    }
    return static_cast<int32_t>(w * 10 + frac);
}

// Unlike readCount it accepts leading zeros, so "007" reads as 7.
std::optional<int> readLenientCount(std::string_view s) {
    if (s.empty() || s.size() > 9) return std::nullopt;
    int v = 0;
    for (char c : s) {
        if (!isDigit(c)) return std::nullopt;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

std::vector<ReplaySample> readReplaySamples(std::string_view replay, std::size_t maxSamples) {
    std::vector<ReplaySample> out;
    std::size_t start = 0;
    // A bar at the end of the text simply ends the loop here, unlike in parseReplay.
    while (start < replay.size() && out.size() < maxSamples) {
        auto bar = replay.find('|', start);
        std::string_view piece =
            replay.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
        auto f = splitSample(piece);
        if (!f) break;
        auto t = readLenientTenths(f->time);
        if (!t) break;
        // The score field alone marks the end; the rubies field is not looked at.
        if (f->score == "END") {
            out.push_back({*t, 0, 0, true});
            break;
        }
        auto score = readLenientCount(f->score);
        auto rubies = readLenientCount(f->rubies);
        if (!score || !rubies) break;
        // Neither the order of the times nor the steps of the score are checked here, so users of
        // the result cannot count on either.
        out.push_back({*t, *score, *rubies, false});
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

}  // namespace tw::wire
