#pragma once
#include <array>
#include <string>
#include <string_view>

namespace tw {

// The five languages of the game, in the order of the language panel.
struct LanguageInfo {
    std::string_view code;            // stored under "lang_code" and compared exactly ("kr", not "ko")
    std::string_view deviceLanguage;  // the device language that selects it, by name
    std::string_view isoCode;         // the same device language as ISO 639-1 (what Device::language() gives)
    std::string_view name;            // shown by the settings panel
};

inline constexpr std::array<LanguageInfo, 5> kLanguages{{
    {"en", "English", "en", "English"},
    {"vi", "Vietnamese", "vi", "Tiếng Việt"},
    {"kr", "Korean", "ko", "한국어"},
    {"es", "Spanish", "es", "Español"},
    {"fr", "French", "fr", "Français"},
}};

inline constexpr std::string_view kEnglishCode = "en";

// The language of a code, or nullptr when the code is none of the five.
const LanguageInfo* findLanguage(std::string_view code);

// Name shown for a code; a code that is none of the five names English, whose table it gets.
std::string languageDisplayName(std::string_view code);

// Code for a device language given as ISO 639-1 ("ko") or by name ("Korean");
// any other language gives `fallback`.
std::string langCodeForDeviceLanguage(std::string_view deviceLanguage, const std::string& fallback);

}  // namespace tw
