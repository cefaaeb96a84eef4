/*
 * Reduces a locale name, given or read from the environment, to its language part, falling back to
 * English.
 */
#include "platform/device/LocaleLanguage.h"

#include <cstdlib>

namespace tw {

std::string languageFromLocale(std::string_view locale) {
    // Without a separator this is npos, and substr keeps the whole name.
    size_t end = locale.find_first_of("_.@-");
    std::string lang(locale.substr(0, end));
    for (char& c : lang) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c < 'a' || c > 'z') return "en";
    }
    if (lang.size() < 2 || lang.size() > 3) return "en";  // also "c" and "posix"
    return lang;
}

std::string languageFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return languageFromLocale(v);
    }
    return "en";
}

}  // namespace tw
