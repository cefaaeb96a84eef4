/*
 * Runs one pretend video at a time as a countdown of one-second ticks, drawn on the open scene's
 * card if it has one. play() stores the callbacks, wires the buttons and starts the timer. The
 * last tick or the skip button leads to _finish(), which cleans up through cancel() and then
 * reports. The countdown does not depend on the card node, so a showing still ends when the scene
 * has none.
 */
#include "platform/ads/SponsorCard.h"

#include <spdlog/spdlog.h>

#include <cmath>

#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "engine/LaunchOptions.h"
#include "engine/Services.h"

namespace tw {

namespace {

constexpr const char* kCard = "sponsorCard";
constexpr const char* kCountdown = "sponsorCountdown";
constexpr const char* kSkip = "sponsorSkipBtn";
constexpr const char* kBody = "sponsorBody";
constexpr const char* kThanks = "sponsorThanks";

// The card is the sponsor's, not the game's: it carries its own few words per language.
std::string languageCode() {
    if (!LaunchOptions::language.empty()) return LaunchOptions::language;
    if (Services::store) return Services::store->getString("lang_code", "en");
    return "en";
}

void localise(Node& card) {
    Node* thanks = card.find(kThanks);
    const auto& p = card.props();
    if (!thanks || !p.is_object() || !p.contains("thanks") || !p["thanks"].is_object()) return;
    const auto& t = p["thanks"];
    std::string code = languageCode();
    auto it = t.find(code);
    // A language without its own text falls back to English; if that is missing too, the node
    // keeps the text it has.
    if (it == t.end()) it = t.find("en");
    if (it != t.end() && it->is_string()) thanks->setText(it->get<std::string>());
}

}  // namespace

SponsorCard::SponsorCard() : _alive(std::make_shared<bool>(true)) {}

SponsorCard::~SponsorCard() {
    *_alive = false;
    cancel();
}

// Only the id is kept between calls and the node is looked up each time, so no pointer outlives a
// change of scene.
Node* SponsorCard::_cardNode() const {
    Engine* e = Engine::current();
    if (!e || !_card) return nullptr;
    return e->scene().findById(_card);
}

bool SponsorCard::play(float seconds, std::function<void(bool)> onEnd, std::function<void()> onClick) {
    Engine* e = Engine::current();
    if (_playing || !e) return false;
    _playing = true;
    // Whole seconds, at least one: 4.2 becomes 5, and 0 becomes 1, so even a zero-length video
    // ends on a tick and not inside play().
    _left = std::max(1, int(std::ceil(seconds)));
    _onEnd = std::move(onEnd);
    _onClick = std::move(onClick);
    Node* card = e->scene().find(kCard);
    _card = card ? card->id() : 0;
    if (card) {
        localise(*card);
        std::weak_ptr<bool> alive = _alive;
        // The handlers stay on the nodes after the showing, so they test that this object is alive
        // and a video is playing before acting.
        if (Node* skip = card->find(kSkip))
            skip->setOnClick([this, alive](Node&) {
                if (!alive.expired() && _playing) _finish(false);
            });
        if (Node* body = card->find(kBody))
            body->setOnClick([this, alive](Node&) {
                if (!alive.expired() && _playing && _onClick) _onClick();
            });
    } else {
        spdlog::info("ads: scene '{}' has no sponsor card; the video runs unseen", e->scene().name());
    }
    _show(true);
    std::weak_ptr<bool> alive = _alive;
    _timer = e->timers().every(
        1.0f, 1.0f,
        [this, alive] {
            if (!alive.expired()) _tick();
        },
        0, /*unscaled=*/true);
    return true;
}

void SponsorCard::_tick() {
    if (!_playing) return;
    // With 5 seconds the card shows 5 at the start, then 4 down to 1, and the fifth tick finishes
    // without showing 0.
    if (--_left <= 0) {
        _finish(true);
        return;
    }
    _show(true);
}

void SponsorCard::_show(bool on) {
    Node* card = _cardNode();
    if (!card) return;
    card->setActive(on);
    if (Node* c = card->find(kCountdown)) c->setText(std::to_string(_left));
}

void SponsorCard::_finish(bool completed) {
    // The callback is moved out first because cancel() clears it. It is called last, when _playing
    // is already false, so it may start another showing.
    auto onEnd = std::move(_onEnd);
    cancel();
    if (onEnd) onEnd(completed);
}

void SponsorCard::cancel() {
    if (_timer)
        if (Engine* e = Engine::current()) e->timers().cancel(_timer);
    _timer = 0;
    // Hiding must come before _card is cleared, since _show() finds the node by that id.
    if (_playing) _show(false);
    _playing = false;
    _card = 0;
    _onEnd = nullptr;
    _onClick = nullptr;
}

}  // namespace tw
