#pragma once
#include <functional>
#include <memory>

#include "engine/Node.h"
#include "engine/Timers.h"

namespace tw {

// What a local "video" shows: the open scene's sponsor card ("sponsorCard", from
// assets/scenes/panels/sponsor.json) with a countdown in real time, since game time is often
// paused while a video plays. Its skip button ("sponsorSkipBtn") ends the showing early; a
// press on the card ("sponsorBody") counts as a click. A scene without the card still runs
// the countdown, unseen.
class SponsorCard {
public:
    SponsorCard();
    ~SponsorCard();
    SponsorCard(const SponsorCard&) = delete;
    SponsorCard& operator=(const SponsorCard&) = delete;

    // onEnd(true) after `seconds`, onEnd(false) when skipped; onClick on a press of the card.
    // False when a showing is already running or no engine is live.
    bool play(float seconds, std::function<void(bool completed)> onEnd, std::function<void()> onClick = {});
    bool playing() const { return _playing; }
    // Seconds left, rounded up.
    int secondsLeft() const { return _left; }
    // Ends without reporting (the provider goes away).
    void cancel();

private:
    void _tick();
    void _finish(bool completed);
    void _show(bool on);
    Node* _cardNode() const;

    bool _playing = false;
    int _left = 0;
    TimerId _timer = 0;
    NodeId _card = 0;
    std::function<void(bool)> _onEnd;
    std::function<void()> _onClick;
    std::shared_ptr<bool> _alive;
};

}  // namespace tw
