#pragma once
#include <memory>
#include <string>

#include "lang/LangStore.h"

namespace tw {

// The text service behind the scene's Lang object: picks the language at start, holds
// its word table and the English fallback, answers getText. Reads the store and the
// device through Services; either may be missing (nothing stored, no device language).
class LangService {
public:
    static constexpr const char* kStoreKey = "lang_code";
    static constexpr const char* kUnknownText = "Unknown";

    // Used when nothing is stored and the device language is none of the five.
    std::string defaultLanguageCode = "en";

    // Text of `key` in the chosen language, else in English, else "Unknown".
    std::string getText(const std::string& key) const;

    // The stored choice, or defaultLanguageCode when the player never chose; the device
    // language plays no part here.
    std::string currentLanguageCode() const;
    // Stores the choice under "lang_code"; the tables in use stay as they are.
    void setCurrentLanguageCode(const std::string& code);

    // The code passed to the last setLanguage ("en" before the first).
    const std::string& getLangCode() const { return _langCode; }

    // Builds a fresh table for the code (any code but the five gives English) and, the first
    // time only, the English fallback.
    void setLanguage(const std::string& langCode);

    // Start-up choice: the stored code, else the device language, else defaultLanguageCode;
    // a launch language (LaunchOptions::language) overrides all three until a language
    // button is tapped. Nothing is stored.
    void _initLang();
    std::string _getLangCodeFromSystemLanguage() const;

    const LangStore* _currentTable() const { return _langProvider.get(); }
    const LangStore* _fallbackTable() const { return _langProvider2.get(); }

private:
    void _reportGaps() const;

    std::unique_ptr<LangStore> _langProvider;
    std::unique_ptr<LangStore> _langProvider2;
    std::string _langCode = "en";
};

}  // namespace tw
