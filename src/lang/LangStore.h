#pragma once
#include <memory>
#include <string>

#include "lang/WordTableFile.h"

namespace tw {

// A word table: key to text. Filled once by initLang() and never changed afterwards.
class LangStore {
public:
    LangStore() = default;
    virtual ~LangStore() = default;
    LangStore(const LangStore&) = delete;
    LangStore& operator=(const LangStore&) = delete;

    virtual void initLang() {}

    WordMap words;

    // The asset of a language's table: "lang/<code>.txt".
    static std::string tablePath(std::string_view code);

protected:
    // Fills `words` from the table asset through the wired asset source; a bad or missing
    // table leaves the missing keys to English.
    void _loadTable(std::string_view code);
};

class LangEn : public LangStore {
public:
    void initLang() override { _loadTable("en"); }
};
class LangVi : public LangStore {
public:
    void initLang() override { _loadTable("vi"); }
};
class LangKr : public LangStore {
public:
    void initLang() override { _loadTable("kr"); }
};
class LangEs : public LangStore {
public:
    void initLang() override { _loadTable("es"); }
};
class LangFr : public LangStore {
public:
    void initLang() override { _loadTable("fr"); }
};

// A new, not yet filled table for a code, compared exactly; any other code gets LangEn.
std::unique_ptr<LangStore> makeLangStore(std::string_view code);

}  // namespace tw
