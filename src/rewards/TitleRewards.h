#pragma once

namespace tw {

// What the rewards ask of the title screen alone; its presence also tells that the title is
// the open scene.
class TitleRewards {
public:
    virtual ~TitleRewards() = default;
    virtual void hideGiftButton() = 0;
};

}  // namespace tw
