#pragma once

namespace tw {

// What the language panel asks of the screen that holds it (the settings panel provides it in
// awake()). Without one the panel plays nothing and tells nobody.
class LanguagePanelHost {
public:
    virtual ~LanguagePanelHost() = default;
    // The menus' touch sound.
    virtual void playLanguagePanelSound() = 0;
    // A language button changed the language (the settings panel shows the new name).
    virtual void onLanguageChosen() = 0;
};

}  // namespace tw
