/*
 * Searches the fixed language list by code or by device language; matches are exact, including
 * case.
 */
#include "lang/Languages.h"

namespace tw {

const LanguageInfo* findLanguage(std::string_view code) {
    for (const auto& l : kLanguages)
        if (l.code == code) return &l;
    return nullptr;
}

std::string languageDisplayName(std::string_view code) {
    const LanguageInfo* l = findLanguage(code);
    return std::string(l ? l->name : kLanguages[0].name);
}

// "ko" and "Korean" both give "kr", while "kr" itself matches neither column and gives the
// fallback.
std::string langCodeForDeviceLanguage(std::string_view deviceLanguage, const std::string& fallback) {
    for (const auto& l : kLanguages)
        if (deviceLanguage == l.isoCode || deviceLanguage == l.deviceLanguage) return std::string(l.code);
    return fallback;
}

}  // namespace tw
