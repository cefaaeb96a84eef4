/*
 * Runs the language panel: awake gathers the buttons, update watches for the panel being shown
 * again and then refreshes which button is disabled, and ClickCloseMe hides it. The two
 * process-wide callbacks let other code supply the touch sound and react to a choice; while unset
 * they do nothing.
 */
#include "lang/LanguagePanelGUI.h"

#include "engine/Engine.h"
#include "engine/Node.h"
#include "engine/Scene.h"
#include "lang/Lang.h"
#include "lang/LangButton.h"

namespace tw {
namespace {

// Lives for the whole process, not per scene, so whatever the callback captures must outlive it or
// the callback must be replaced first.
std::function<void()>& soundFn() {
    static std::function<void()> fn;
    return fn;
}
std::function<void()>& chosenFn() {
    static std::function<void()> fn;
    return fn;
}

// Walks depth first, a parent before its children; the starting node itself is not checked.
void collectButtons(Node& n, std::vector<LangButton*>& out) {
    for (Node* c : n.children()) {
        if (auto* b = c->controller<LangButton>()) out.push_back(b);
        collectButtons(*c, out);
    }
}

}  // namespace

TW_REGISTER_CONTROLLER(LanguagePanelGUI);

void languagePanelSound() {
    if (soundFn()) soundFn()();
}
void setLanguagePanelSound(std::function<void()> fn) { soundFn() = std::move(fn); }
void languageChosenHook() {
    if (chosenFn()) chosenFn()();
}
void setLanguageChosenHook(std::function<void()> fn) { chosenFn() = std::move(fn); }

void LanguagePanelGUI::awake() {
    const auto& p = props();
    if (p.is_object() && p.contains("langButtons") && p["langButtons"].is_array()) {
        for (const auto& name : p["langButtons"]) {
            // Entries that are not strings, name no object or name one without a LangButton are
            // skipped.
            Node* n = name.is_string() ? scene().find(name.get<std::string>()) : nullptr;
            if (LangButton* b = n ? n->controller<LangButton>() : nullptr) langButtons.push_back(b);
        }
    } else {
        collectButtons(node(), langButtons);
    }
    scene().bindHandler("LanguagePanelGUI.ClickCloseMe", [this](const ClickEvent&) { ClickCloseMe(); });
}

// update() runs only while the panel is visible: a gap in frames means it was hidden meanwhile
// (by the back key, say).
void LanguagePanelGUI::update(float) {
    uint64_t frame = engine().time().frameCount();
    // Last run in frame 10 and next in frame 15: 15 is not 11, so the buttons refresh. In frame 11
    // nothing is done.
    if (_lastFrame == 0 || frame != _lastFrame + 1) refreshButtons();
    _lastFrame = frame;
}

void LanguagePanelGUI::refreshButtons() {
    if (!Lang::instance) return;
    const std::string current = Lang::instance->currentLanguageCode();
    for (LangButton* b : langButtons) {
        if (b->languageCodeSelect == current)
            b->disableMe();
        else
            b->enableMe();
    }
}

void LanguagePanelGUI::ClickCloseMe() {
    node().setActive(false);
    _lastFrame = 0;  // shown again, even within the same frame, it refreshes
    languagePanelSound();
}

}  // namespace tw
