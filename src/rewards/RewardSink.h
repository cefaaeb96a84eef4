#pragma once

namespace tw {

// What the open scene does with a reward that the rewards hand it: the scene controller that
// takes rewards provides it in awake() (play controls, title, battle lobby).
class RewardSink {
public:
    virtual ~RewardSink() = default;
    // A rewarded video ended: the play scene gives time, the title and the lobby rubies.
    virtual void rewardVideo() = 0;
    // The reward panel closed on the pending +15 s; only the play scene has one.
    virtual void processReward15s() {}
    // The rubies panel is about to show a video: its end pays rubies, whatever else was asked.
    virtual void expectRubiesVideo() {}
};

}  // namespace tw
