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

    // Folder of the <code>.txt tables; the app sets it from its asset directory.
    static void setTableDir(std::string dir);
    static const std::string& tableDir();

protected:
    // Fills `words` from <tableDir>/<code>.txt; a bad file leaves the missing keys to English.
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
