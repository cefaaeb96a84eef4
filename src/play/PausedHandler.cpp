/*
 * Connects the pause panel's two switches and its share and rate buttons to the sound controller,
 * the device service and the configured links. awake() looks up the switch nodes and registers the
 * click handlers by name. After that, state runs both ways: onEnable() copies the sound
 * controller's values into the switches, and a click copies the switch's state back.
 */
#include "play/PausedHandler.h"

#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Services.h"
#include "play/PlaySound.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(PausedHandler);

namespace {

// The prop counts only when it is a string. A missing prop or one of another type falls back to
// def, so "tgSound": 5 still looks for the node named "tgSound".
Node* findNamed(const Controller& c, const char* prop, const char* def) {
    auto it = c.props().find(prop);
    std::string name = it != c.props().end() && it->is_string() ? it->get<std::string>() : def;
    return c.scene().find(name);
}

void openLink(const std::string& url) {
    if (Services::device && !url.empty()) Services::device->openUrl(url);
}

}  // namespace

void PausedHandler::awake() {
    tgSound = findNamed(*this, "tgSound", "tgSound");
    tgMusic = findNamed(*this, "tgMusic", "tgMusic");
    Scene& s = scene();
    s.bindHandler("ClickToggleSound", [this](const ClickEvent& e) {
        if (e.sender) ClickToggleSound(*e.sender);
    });
    s.bindHandler("ClickToggleMusic", [this](const ClickEvent& e) {
        if (e.sender) ClickToggleMusic(*e.sender);
    });
    s.bindHandler("ClickShareFacebook", [this](const ClickEvent&) { ClickShareFacebook(); });
    s.bindHandler("ClickRateUs", [this](const ClickEvent&) { ClickRateUs(); });
}

void PausedHandler::onEnable() { syncSwitches(); }

void PausedHandler::syncSwitches() {
    PlaySound* ps = PlaySound::instance;
    if (!ps) return;
    if (tgSound) tgSound->setIsOn(ps->getIsSoundOn());
    if (tgMusic) tgMusic->setIsOn(ps->getIsMusicOn());
}

void PausedHandler::ClickToggleSound(Node& g) {
    PlaySound* ps = PlaySound::instance;
    if (!ps) return;
    // The sender's state is taken as the wanted one, nothing is toggled here, so a repeated call
    // with the same state asks for the same setting again.
    if (g.isOn())
        ps->turnOnSound();
    else
        ps->turnOffSound();
}

void PausedHandler::ClickToggleMusic(Node& g) {
    PlaySound* ps = PlaySound::instance;
    if (!ps) return;
    if (g.isOn())
        ps->turnOnMusic();
    else
        ps->turnOffMusic();
}

void PausedHandler::ClickShareFacebook() {
    if (Services::device) Services::device->shareLink(Config::facebookShareURL());
}

void PausedHandler::ClickRateUs() { openLink(Config::rateURL()); }

}  // namespace tw
