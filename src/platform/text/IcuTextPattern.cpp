#include "platform/text/IcuTextPattern.h"

#include <spdlog/spdlog.h>
#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <map>

namespace tw {

struct IcuTextPattern::Impl {
    // A pattern that did not compile is kept as nullptr, so it is reported once.
    std::map<std::string, std::unique_ptr<icu::RegexPattern>> compiled;
};

IcuTextPattern::IcuTextPattern() : _impl(std::make_unique<Impl>()) {}
IcuTextPattern::~IcuTextPattern() = default;

bool IcuTextPattern::matchesWhole(const std::string& pattern, const std::string& text) {
    auto& _compiled = _impl->compiled;
    auto it = _compiled.find(pattern);
    if (it == _compiled.end()) {
        UErrorCode status = U_ZERO_ERROR;
        UParseError parseError;
        std::unique_ptr<icu::RegexPattern> compiled(
            icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(pattern), 0, parseError, status));
        if (U_FAILURE(status)) {
            spdlog::error("text pattern does not compile ({}): {}", u_errorName(status), pattern);
            compiled.reset();
        }
        it = _compiled.emplace(pattern, std::move(compiled)).first;
    }
    if (!it->second) return false;
    UErrorCode status = U_ZERO_ERROR;
    // Invalid UTF-8 turns into U+FFFD, which no word character matches.
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    std::unique_ptr<icu::RegexMatcher> m(it->second->matcher(input, status));
    if (U_FAILURE(status) || !m) return false;
    // A guard in ICU's own steps against runaway backtracking; real inputs never reach it.
    m->setTimeLimit(200, status);
    // matches(), not find(): "$" alone would accept a trailing line break.
    UBool whole = m->matches(status);
    return U_SUCCESS(status) && whole;
}

}  // namespace tw
