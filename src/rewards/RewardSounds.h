#pragma once

namespace tw {

// The sounds the reward panels play, from the scene's sound controller. The two kinds are
// told apart because the panels prefer one or the other.
class RewardSounds {
public:
    virtual ~RewardSounds() = default;
    virtual void playTouch() = 0;
    virtual void playCatchedDiamond() = 0;
};

class MenuRewardSounds : public RewardSounds {};  // the menu scenes' sound controller
class PlayRewardSounds : public RewardSounds {};  // the play scene's

}  // namespace tw
