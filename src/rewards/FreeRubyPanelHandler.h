#pragma once
#include <string>

#include "engine/Node.h"
#include "engine/SingleInstance.h"

namespace tw {

// The free-ruby panel (the scene's "freeRubyPanel"): four one-time tasks worth 10 rubies
// each. Props name its objects: "infoRubyTxt" (default "freeRubyInfoRubyTxt"),
// "infoStatusTxt" ("freeRubyInfoStatusTxt"), "rateUsObject" ("freeRubyRateUs").
// Scene handler: "ClickCloseFreeRubyPanel".
class FreeRubyPanelHandler : public SingleInstance<FreeRubyPanelHandler> {
public:
    void awake() override;
    void start() override;

    void updateUIRuby();
    void updateStatusInfo(const std::string& t);
    void ClickCloseMe();

    // The scene's free-ruby panel is open.
    static bool isOpen();

    Node* infoRubyTxt = nullptr;
    Node* infoStatusTxt = nullptr;
    Node* rateUsObject = nullptr;
};

}  // namespace tw
