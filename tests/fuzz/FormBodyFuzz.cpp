// Form bodies of requests, and the text checks their fields go through.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "account/wire/FormBody.h"
#include "account/wire/TextChecks.h"

namespace {

// True when the text holds only letters, digits, the four marks - . _ ~ and complete percent
// escapes. Empty text passes.
bool isUnreservedOrEscape(std::string_view s) {
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') continue;
        // Both hex digits must lie inside the text: "%41" passes with 0 + 2 < 3, while "%4" fails
        // with 0 + 2 < 2.
        if (c == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            // Skips the two digits; the loop's own step then moves past the last one.
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto form = tw::wire::parseFormBody(text);
    // The round trip starts from the parsed fields, not the raw text, since different spellings
    // can parse to the same fields.
    tw::wire::FormFields fields(form.begin(), form.end());
    // Encoding what was read and reading it again gives the same fields, in the same order.
    auto again = tw::wire::parseFormBody(tw::wire::encodeFormBody(fields));
    if (tw::wire::FormFields(again.begin(), again.end()) != fields) std::abort();
    for (auto& [name, value] : form) {
        if (!isUnreservedOrEscape(tw::wire::encodePathElement(value))) std::abort();
        if (tw::wire::isPlainText(value) && !tw::wire::isValidUtf8(value)) std::abort();
        // A code point takes at least one byte in UTF-8, so the count can't exceed the size: "é"
        // is one code point in two bytes.
        if (tw::wire::isValidUtf8(value) && tw::wire::codePointCount(value) > value.size()) std::abort();
        // No result is expected from these four; they only have to return for whatever the value
        // holds.
        [[maybe_unused]] auto n32 = tw::wire::parseInt32(value);
        [[maybe_unused]] auto n64 = tw::wire::parseInt64(value);
        [[maybe_unused]] bool id = tw::wire::isWellFormedUserId(value);
        [[maybe_unused]] bool token = tw::wire::isSimpleToken(value, 32);
    }
    return 0;
}
