#include "protocol/UnicodeText.h"

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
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

bool isAcceptableUserName(std::string_view name) {
    if (name.empty() || !isPlainText(name)) return false;
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
    const int32_t n = text.length();
    bool visible = false;
    UChar32 before = 0;
    for (int32_t i = 0; i < n;) {
        const UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        const int8_t type = u_charType(c);
        if (c == '<' || c == '>' || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR ||
            type == U_PARAGRAPH_SEPARATOR || (u_isUWhiteSpace(c) && c != ' ') ||
            ublock_getCode(c) == UBLOCK_BRAILLE_PATTERNS) {
            return false;
        }
        if (c == ' ' || type == U_SPACE_SEPARATOR) {
            // The plain space, inside the name; any other space is refused.
            if (c != ' ' || before == 0 || i >= n) return false;
        } else if (u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) {
            const bool emojiStyle = u_hasBinaryProperty(c, UCHAR_VARIATION_SELECTOR) && before != 0 &&
                                    u_hasBinaryProperty(before, UCHAR_EMOJI);
            if (!emojiStyle) return false;
        }
        visible =
            visible || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_N_MASK | U_GC_S_MASK | U_GC_P_MASK)) != 0;
        before = c;
    }
    return visible;
}

namespace {

// ICU makes each instance once; asked for here under a C++ static, so that the first use
// from many threads at once is ordered where tools can see it.
const icu::Normalizer2* normalizer(bool compatibility) {
    static const icu::Normalizer2* const nfc = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    static const icu::Normalizer2* const nfkcFolded = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFKCCasefoldInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return compatibility ? nfkcFolded : nfc;
}

std::string normalizedAndFolded(std::string_view name, bool compatibility) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), name.size()));
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* form = normalizer(compatibility);
    if (form == nullptr) status = U_INTERNAL_PROGRAM_ERROR;
    if (U_SUCCESS(status)) {
        icu::UnicodeString normalized = form->normalize(text, status);
        if (U_SUCCESS(status)) text = normalized;
    }
    if (!compatibility || U_FAILURE(status)) text.foldCase();
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

std::string userNameKey(std::string_view name) { return normalizedAndFolded(name, true); }

std::string legacyUserNameKey(std::string_view name) { return normalizedAndFolded(name, false); }

}  // namespace tw::server
