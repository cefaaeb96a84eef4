#pragma once
#include <string>

#include "engine/Controller.h"

namespace tw {

// A button of the language panel. Scene props: "languageCodeSelect" (default "en").
// The click is bound in code to the button it sits on, so five buttons need no handler names.
class LangButton : public Controller {
public:
    void awake() override;

    // Stores the code, rebuilds the tables, relabels the scene, closes the panel and
    // refreshes the settings panel's language name.
    void ClickMe();
    void disableMe();
    void enableMe();

    std::string languageCodeSelect = "en";
};

}  // namespace tw
