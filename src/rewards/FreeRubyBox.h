#pragma once
#include <string>

#include "engine/Controller.h"
#include "engine/Node.h"

namespace tw {

// One task of the free-ruby panel. Props: "saveKey" (the task's name and its stored flag:
// "free_facebook_share", "free_facebook_like", "free_gplus_share", "free_rate_game"),
// "btnClick" (name of the task's button; default: the first button below the object).
// The button's scene handler is "ClickFreeRubyTask"; it finds its task by the sender.
class FreeRubyBox : public Controller {
public:
    void awake() override;
    void start() override;

    // Opens the task's link, marks it done, pays 10 rubies.
    void ClickAction();

    // The link of a task key (settings); empty for a key outside the four tasks.
    static std::string linkFor(const std::string& saveKey);
    // The task is done for good.
    static bool isDone(const std::string& saveKey);

    std::string saveKey;
    Node* btnClick = nullptr;
};

}  // namespace tw
