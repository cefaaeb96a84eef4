#include "platform/web/WebTextPattern.h"

#include <emscripten.h>
#include <spdlog/spdlog.h>

#include "platform/web/common/JsPattern.h"

// 1: matches, 0: does not, -1: the browser refused the pattern. Invalid UTF-8 has become
// U+FFFD on the way in, which no word character matches.
EM_JS(int, tw_regex_matches, (const char* pattern, const char* text), {
    try {
        return new RegExp(UTF8ToString(pattern), "u").test(UTF8ToString(text)) ? 1 : 0;
    } catch (e) {
        return -1;
    }
});

namespace tw {

bool WebTextPattern::matchesWhole(const std::string& pattern, const std::string& text) {
    auto it = _translated.find(pattern);
    if (it == _translated.end()) {
        auto js = toJsUnicodePattern(pattern);
        if (!js) spdlog::error("text pattern has no browser form: {}", pattern);
        it = _translated.emplace(pattern, js.value_or("")).first;
    }
    if (it->second.empty()) return false;
    // A NUL would end the text early: such a text matches no pattern of ours.
    if (text.find('\0') != std::string::npos) return false;
    int r = tw_regex_matches(it->second.c_str(), text.c_str());
    if (r < 0) {
        spdlog::error("the browser refused the text pattern: {}", it->second);
        it->second.clear();
        return false;
    }
    return r == 1;
}

}  // namespace tw
