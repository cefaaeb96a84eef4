#pragma once
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "rewards/PanelParts.h"

namespace tw {

// The rubies panel (the scene's "buyMoreRubyPanel"): the ruby count and, for players with
// more than five finished levels who have not done the rating task, the way to the free-ruby
// panel. Props name its objects: "rubyTotalTxt" (default "rubiesPanelRubyTxt"), "freeBtn"
// ("rubiesPanelFreeBtn"), "freeRubyPanel" ("freeRubyPanel").
// While open it says whether rubies are short (under a hint's price) and offers the ways to
// earn them that are open now: a rewarded video while one is ready ("videoBtn",
// "rubiesPanelVideoBtn"), the free-ruby tasks once unlocked; "infoTxt" ("rubiesPanelInfoTxt")
// holds the message.
// Scene handlers: "ClickFreeRuby", "ClickCloseRubiesPanel", "ClickRubiesVideo".
class RubiesPanel : public SingleInstance<RubiesPanel> {
public:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;
    void update(float dt) override;

    void updateRubyGUI();
    void ClickFreeRuby();
    void ClickCloseMe();
    void ClickRubiesVideo();

    // The scene's rubies panel is open.
    static bool isOpen();

    Node* rubyTotalTxt = nullptr;
    Node* freeBtn = nullptr;
    Node* freeRubyPanel = nullptr;
    Node* videoBtn = nullptr;
    Node* infoTxt = nullptr;

    // Below this many rubies the panel says they are short: the price of a hint.
    static constexpr int kShortBelow = 5;

private:
    bool _freeTasksOpen() const;
    void _showWays();
    bool _videoReady() const;

    int _shownRubies = -1;
    bool _videoAsked = false;  // one video per opening: the button stays hidden while it plays
};

}  // namespace tw
