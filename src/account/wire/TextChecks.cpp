/*
 * Tests text from form fields and paths, and converts decimal text to integers. The tests only
 * answer yes or no and leave the text as it is. Both integer widths share one template that
 * reports failure as nullopt, which readInt32 and readInt64 turn into false. Letters and digits
 * are compared as ASCII ranges, so the locale has no influence.
 */
#include "account/wire/TextChecks.h"

#include <charconv>

namespace tw::wire {

bool isValidUtf8(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int len;
        uint32_t cp;
        // The top bits of the first byte give the length, the rest the first bits of the code
        // point. C3 A9 starts with 3, then (3 << 6) | 0x29 gives 0xE9.
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Must come before the loop, which would otherwise read past the end of a sequence that
        // was cut short.
        if (end - p < len) return false;
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        static constexpr uint32_t kMinForLen[] = {0, 0, 0x80, 0x800, 0x10000};
        // The minimum catches overlong forms: C0 80 decodes to 0, which is below the 0x80 that two
        // bytes must reach.
        if (cp < kMinForLen[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        p += len;
    }
    return true;
}

std::size_t codePointCount(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        // Continuation bytes are skipped, so C3 A9 counts once. On text that is not valid UTF-8
        // the count means little.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

bool hasControlChars(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x20 || c == 0x7F) return true;
        // U+0080..U+009F are encoded as C2 80..C2 9F.
        if (c == 0xC2 && i + 1 < s.size()) {
            auto d = static_cast<unsigned char>(s[i + 1]);
            if (d >= 0x80 && d <= 0x9F) return true;
        }
    }
    return false;
}

bool isPlainText(std::string_view s) { return isValidUtf8(s) && !hasControlChars(s); }

namespace {
template <typename T>
std::optional<T> parseInt(std::string_view s) {
    // The longest int64_t, "-9223372036854775808", has exactly 20 characters.
    if (s.empty() || s.size() > 20) return std::nullopt;
    T v{};
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so without the ptr test "12x" would
    // pass as 12. Overflow is reported through ec, while a leading space or '+' is refused from
    // the start.
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}
}  // namespace

std::optional<int32_t> parseInt32(std::string_view s) { return parseInt<int32_t>(s); }
std::optional<int64_t> parseInt64(std::string_view s) { return parseInt<int64_t>(s); }

bool readInt32(const std::string* s, int32_t& out) {
    // Absent text leaves out untouched, whereas unreadable text sets it to 0; only the return
    // value tells a real 0 from a failure.
    if (s == nullptr) return false;
    auto v = parseInt32(*s);
    out = v.value_or(0);
    return v.has_value();
}

bool readInt64(const std::string* s, int64_t& out) {
    if (s == nullptr) return false;
    auto v = parseInt64(*s);
    out = v.value_or(0);
    return v.has_value();
}

bool isWellFormedUserId(std::string_view s) {
    if (s.empty() || s.size() > 64) return false;
    bool hasAlnum = false;
    for (char c : s) {
        bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum && c != '-' && c != '_' && c != '.') return false;
        // Remembers whether one letter or digit was seen, since "-_." passes the character test on
        // its own.
        hasAlnum = hasAlnum || alnum;
    }
    return hasAlnum;
}

// A dot is refused here although user ids may contain one. Accepted characters are one byte each,
// so maxLen counts both bytes and characters.
bool isSimpleToken(std::string_view s, std::size_t maxLen) {
    if (s.empty() || s.size() > maxLen) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_';
        if (!ok) return false;
    }
    return true;
}

}  // namespace tw::wire
