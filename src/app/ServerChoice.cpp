/*
 * Settles which server a run uses: the first source that is not empty decides, and the fallback
 * counts only when all are empty.
 */
#include "app/ServerChoice.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

#include "state/Settings.h"

namespace tw {

std::string normalizeServer(const std::string& text) {
    if (text == "none" || text == "local") return text;
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0) return {};
    if (text.size() <= 8) return {};
    // Paths are appended to it directly.
    return text.back() == '/' ? text : text + "/";
}

std::string chooseServer(const std::string& flag, const std::string& fallback) {
    const char* env = std::getenv("TWINLINE_SERVER");
    const std::pair<std::string, const char*> sources[] = {
        {flag, "the server choice"},
        {env ? env : "", "TWINLINE_SERVER"},
        {Settings::getString("apiURL"), "apiURL in settings.json"},
    };
    for (const auto& [text, where] : sources) {
        if (text.empty()) continue;
        std::string s = normalizeServer(text);
        if (!s.empty()) return s;
        spdlog::warn("{} is '{}': not an http:// or https:// address, \"local\" or \"none\"; playing offline",
                     where, text);
        // A bad value ends the search: a mistyped flag gives "none" even when TWINLINE_SERVER
        // holds a good address.
        return "none";
    }
    return fallback;
}

}  // namespace tw
