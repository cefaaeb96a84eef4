#pragma once
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "rewards/PanelParts.h"

namespace tw {

// The rubies panel (the scene's "buyMoreRubyPanel"): the ruby count and, for players with
// more than five finished levels who have not done the rating task, the way to the free-ruby
// panel. Props name its objects: "rubyTotalTxt" (default "rubiesPanelRubyTxt"), "freeBtn"
// ("rubiesPanelFreeBtn"), "freeRubyPanel" ("freeRubyPanel").
// Scene handlers: "ClickFreeRuby", "ClickCloseRubiesPanel".
class RubiesPanel : public SingleInstance<RubiesPanel> {
public:
    void awake() override;
    void start() override;
    void onEnable() override;

    void updateRubyGUI();
    void ClickFreeRuby();
    void ClickCloseMe();

    // The scene's rubies panel is open.
    static bool isOpen();

    Node* rubyTotalTxt = nullptr;
    Node* freeBtn = nullptr;
    Node* freeRubyPanel = nullptr;

private:
};

}  // namespace tw
