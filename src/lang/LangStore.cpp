/*
 * Builds the word table object for a language code and fills it from the asset at tablePath
 * through Services::assets.
 */
#include "lang/LangStore.h"

#include <spdlog/spdlog.h>

#include "engine/Services.h"
#include "lang/LogOnce.h"

namespace tw {

std::string LangStore::tablePath(std::string_view code) { return "lang/" + std::string(code) + ".txt"; }

void LangStore::_loadTable(std::string_view code) {
    if (!Services::assets) {
        if (logOnce("no-assets")) spdlog::error("lang: no asset source is wired; texts read \"Unknown\"");
        return;
    }
    // The result can be dropped: loadWordTable logs its own failure and leaves words as it was, so
    // lookups fall through to English.
    [[maybe_unused]] bool ok = loadWordTable(*Services::assets, tablePath(code), words);
}

std::unique_ptr<LangStore> makeLangStore(std::string_view code) {
    if (code == "vi") return std::make_unique<LangVi>();
    if (code == "kr") return std::make_unique<LangKr>();
    if (code == "es") return std::make_unique<LangEs>();
    if (code == "fr") return std::make_unique<LangFr>();
    return std::make_unique<LangEn>();
}

}  // namespace tw
