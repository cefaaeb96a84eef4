/*
 * Picks the language code, keeps the chosen word table with an English one behind it, and looks
 * texts up in that order. _initLang chooses between launch, stored and device codes and hands the
 * result to setLanguage, which builds the tables and then logs their differences. Storing a choice
 * does not rebuild anything, so a caller that wants it on screen calls _initLang afterwards.
 */
#include "lang/LangService.h"

#include <spdlog/spdlog.h>

#include "engine/LaunchOptions.h"
#include "engine/Services.h"
#include "lang/Languages.h"
#include "lang/LogOnce.h"

namespace tw {

std::string LangService::getText(const std::string& key) const {
    // Both pointers are null until setLanguage has run, so an earlier call falls through to
    // kUnknownText.
    for (const LangStore* table : {_langProvider.get(), _langProvider2.get()}) {
        if (!table) continue;
        auto it = table->words.find(key);
        if (it != table->words.end()) return it->second;
    }
    return kUnknownText;
}

std::string LangService::currentLanguageCode() const {
    if (!Services::store) return defaultLanguageCode;
    return Services::store->getString(kStoreKey, defaultLanguageCode);
}

void LangService::setCurrentLanguageCode(const std::string& code) {
    if (!Services::store) {
        spdlog::warn("no key-value store: the language choice '{}' is not kept", code);
        return;
    }
    Services::store->setString(kStoreKey, code);
}

void LangService::setLanguage(const std::string& langCode) {
    _langCode = langCode;
    auto table = makeLangStore(langCode);
    table->initLang();
    _langProvider = std::move(table);
    if (!_langProvider2) {
        _langProvider2 = std::make_unique<LangEn>();
        _langProvider2->initLang();
    }
    _reportGaps();
}

void LangService::_initLang() {
    // A language given at launch (--lang, or the driver's start) wins for this run only.
    if (!LaunchOptions::language.empty()) {
        setLanguage(LaunchOptions::language);
        return;
    }
    // The marker tells "never chosen" apart from a real code, which currentLanguageCode cannot do
    // because it fills in the default.
    std::string code = Services::store ? Services::store->getString(kStoreKey, "unknown") : "unknown";
    if (code == "unknown") code = _getLangCodeFromSystemLanguage();
    setLanguage(code);
}

std::string LangService::_getLangCodeFromSystemLanguage() const {
    if (!Services::device) return defaultLanguageCode;
    return langCodeForDeviceLanguage(Services::device->language(), defaultLanguageCode);
}

// A translation that lacks a key shows it in English; say so once, so a translator finds it.
void LangService::_reportGaps() const {
    const LanguageInfo* lang = findLanguage(_langCode);
    // Unknown codes get the English table, so there is nothing to compare. With an empty English
    // table every translated key would be logged as extra.
    if (!lang || lang->code == kEnglishCode || _langProvider2->words.empty()) return;
    const std::string where = Services::assets ? Services::assets->describe(LangStore::tablePath(_langCode))
                                               : LangStore::tablePath(_langCode);
    for (const auto& [key, text] : _langProvider2->words) {
        // logOnce is reached only for a real gap, so keys that are present are not remembered as
        // reported.
        if (_langProvider->words.count(key) || !logOnce("gap:" + where + ":" + key)) continue;
        spdlog::warn("word table {} has no usable '{}'; English is shown", where, key);
    }
    for (const auto& [key, text] : _langProvider->words) {
        if (_langProvider2->words.count(key) || !logOnce("extra:" + where + ":" + key)) continue;
        spdlog::warn("word table {} has '{}', which English lacks; no screen asks for it", where, key);
    }
}

}  // namespace tw
