#include "lang/LangStore.h"

#include "engine/AssetRoot.h"

namespace tw {
namespace {

std::string& tableDirRef() {
    static std::string dir = assetRoot() + "/lang";
    return dir;
}

}  // namespace

void LangStore::setTableDir(std::string dir) { tableDirRef() = std::move(dir); }

const std::string& LangStore::tableDir() { return tableDirRef(); }

void LangStore::_loadTable(std::string_view code) {
    [[maybe_unused]] bool ok = loadWordTableFile(tableDir() + "/" + std::string(code) + ".txt", words);
}

std::unique_ptr<LangStore> makeLangStore(std::string_view code) {
    if (code == "vi") return std::make_unique<LangVi>();
    if (code == "kr") return std::make_unique<LangKr>();
    if (code == "es") return std::make_unique<LangEs>();
    if (code == "fr") return std::make_unique<LangFr>();
    return std::make_unique<LangEn>();
}

}  // namespace tw
