#pragma once
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "lang/LangService.h"

namespace tw {

// The scene's localisation service (one per scene, Lang::instance). It chooses the language
// when created, answers getText, and relabels the scene's labels that carry a text key
// ("strKey" in the scene file). Scene props: "defaultLanguageCode" (default "en").
class Lang : public SingleInstance<Lang> {
public:
    void awake() override;
    void start() override;

    std::string getText(const std::string& key) const { return _service.getText(key); }
    // The text of a key from the current scene's service; "Unknown" when the scene has none.
    static std::string text(const std::string& key);

    std::string currentLanguageCode() const { return _service.currentLanguageCode(); }
    void setCurrentLanguageCode(const std::string& code) { _service.setCurrentLanguageCode(code); }
    const std::string& getLangCode() const { return _service.getLangCode(); }
    void setLanguage(const std::string& langCode) { _service.setLanguage(langCode); }
    std::string& defaultLanguageCode() { return _service.defaultLanguageCode; }

    // Relabels every bound label of the scene. The bound labels are gathered afresh each
    // time, so objects made from templates since the scene loaded are included.
    void updateGUILang();
    void initLanguageToRestart() { _initLang(); }
    void _initLang() { _service._initLang(); }
    std::string _getLangCodeFromSystemLanguage() const { return _service._getLangCodeFromSystemLanguage(); }
    void _translateTextGUI(int tIndex, const std::string& sKey);
    // Labels with a text key under root (root included): for objects made later from templates.
    void relabel(Node& root);

    // Bound labels (by id: a label destroyed meanwhile is skipped) and their keys, in scene order.
    std::vector<NodeId> txtLangs;
    std::vector<std::string> strKey;

private:
    void _collectBoundLabels();

    LangService _service;
};

// Puts a text on a control: inputs show it as their placeholder, the rest as their text.
void setLocalizedText(Node& node, const std::string& text);

}  // namespace tw
