/*
 * Puts translated text on nodes that carry a string key. updateGUILang collects those nodes
 * afresh, then translates them one by one; relabel does the same for a single subtree without
 * touching the collected lists.
 */
#include "lang/Lang.h"

#include "engine/Driver.h"
#include "engine/Scene.h"

namespace tw {
namespace {

// The driver's {"cmd":"text"} answers from the current scene's service.
const bool kTextSourceRegistered = [] {
    // Looks up Lang::instance at each call, so it follows the instance when that changes.
    Driver::setTextSource([](const std::string& key) -> std::optional<std::string> {
        if (!Lang::instance) return std::nullopt;
        return Lang::instance->getText(key);
    });
    return true;
}();

}  // namespace

TW_REGISTER_CONTROLLER(Lang);

void setLocalizedText(Node& node, const std::string& text) {
    // An input shows its translation as the placeholder, which leaves its text alone.
    if (node.kind() == NodeKind::Input)
        node.setPlaceholder(text);
    else
        node.setText(text);
}

void Lang::awake() {
    const auto& p = props();
    if (p.is_object() && p.contains("defaultLanguageCode") && p["defaultLanguageCode"].is_string())
        _service.defaultLanguageCode = p["defaultLanguageCode"].get<std::string>();
    _initLang();
}

void Lang::start() { updateGUILang(); }

std::string Lang::text(const std::string& key) {
    return instance ? instance->getText(key) : LangService::kUnknownText;
}

// Fills two parallel lists: entry i of strKey belongs to the node id at i in txtLangs, so both
// must be cleared and extended together.
void Lang::_collectBoundLabels() {
    txtLangs.clear();
    strKey.clear();
    scene().forEach([this](Node& n) {
        if (n.strKey().empty() || n.isDestroyed()) return;
        txtLangs.push_back(n.id());
        strKey.push_back(n.strKey());
    });
}

void Lang::updateGUILang() {
    _collectBoundLabels();
    for (size_t i = 0; i < txtLangs.size(); ++i) _translateTextGUI(static_cast<int>(i), strKey[i]);
}

void Lang::_translateTextGUI(int tIndex, const std::string& sKey) {
    if (tIndex < 0 || static_cast<size_t>(tIndex) >= txtLangs.size() || sKey.empty()) return;
    Node* label = scene().findById(txtLangs[static_cast<size_t>(tIndex)]);
    if (!label || label->isDestroyed()) return;
    setLocalizedText(*label, getText(sKey));
}

void Lang::relabel(Node& root) {
    if (!root.strKey().empty()) setLocalizedText(root, getText(root.strKey()));
    for (Node* c : root.children()) relabel(*c);
}

}  // namespace tw
