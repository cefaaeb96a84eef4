#include "protocol/UnicodeText.h"

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <memory>

#include "protocol/Wire.h"

namespace tw::server {

namespace {

// Compiled once; RegexPattern is safe to share, each call makes its own matcher.
const icu::RegexPattern* emailPattern() {
    static const std::unique_ptr<icu::RegexPattern> pattern = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> p(icu::RegexPattern::compile(
            icu::UnicodeString::fromUTF8(R"(^([\w\.\-]+)@([\w\-]+)((\.(\w){2,3})+)$)"), 0, status));
        if (U_FAILURE(status)) p.reset();
        return p;
    }();
    return pattern.get();
}

}  // namespace

bool isValidEmail(std::string_view email) {
    // Longer than any real address; also keeps the nested repetition cheap.
    if (email.empty() || email.size() > 254 || !isPlainText(email)) return false;
    const icu::RegexPattern* pattern = emailPattern();
    if (pattern == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(email.data(), email.size()));
    std::unique_ptr<icu::RegexMatcher> m(pattern->matcher(text, status));
    if (U_FAILURE(status)) return false;
    m->setTimeLimit(50, status);  // in ICU's own steps: a guard, never reached by real addresses
    bool ok = m->matches(status);
    return U_SUCCESS(status) && ok;
}

std::string userNameKey(std::string_view name) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_SUCCESS(status)) {
        icu::UnicodeString normalized = nfc->normalize(text, status);
        if (U_SUCCESS(status)) text = normalized;
    }
    text.foldCase();
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace tw::server
