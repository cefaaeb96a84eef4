/*
 * Sound switches, effect slots and background tracks for the play scene. awake() builds the audio
 * nodes, and start() then reads the stored switches and begins one random track. Effects are gated
 * by isSound and music by isMusic, both checked when a sound is started.
 */
#include "menus/PlaySound.h"

#include <spdlog/spdlog.h>

#include "engine/Random.h"
#include "engine/Services.h"
#include "menus/SoundSwitches.h"

namespace tw {

TW_REGISTER_CONTROLLER(PlaySound);

void PlaySound::awake() {
    provide<PlayRewardSounds>(this);
    Node& n = node();
    touch = soundSwitch::source(n, "touch", "touch");
    catchedGold = soundSwitch::source(n, "catchedGold", "catchedGold");
    clickOut = soundSwitch::source(n, "clickOut", "clickOut");
    collectDiamond = soundSwitch::source(n, "collectDiamond", "collectDiamond");
    catchedDiamond = soundSwitch::source(n, "catchedDiamond", "catchedDiamond");
    catchedRock = soundSwitch::source(n, "catchedRock", "catchedRock");
    timeTick = soundSwitch::source(n, "timeTick", "timeTick");
    gameOver = soundSwitch::source(n, "gameOver", "gameOver");
    victory = soundSwitch::source(n, "victory", "victory");
    std::vector<std::string> tracks{"bgSounds/0", "bgSounds/1"};
    auto it = props().find("bgSounds");
    // An array in the props replaces both defaults rather than adding to them. Entries that are
    // not strings are dropped, and an array without strings leaves no tracks, which playBgMusic
    // answers by returning early.
    if (it != props().end() && it->is_array()) {
        tracks.clear();
        for (const auto& t : *it)
            if (t.is_string()) tracks.push_back(t.get<std::string>());
    }
    bgSounds.clear();
    // Children are named by position, not by clip: the first track sits on "bgSound0", the second
    // on "bgSound1".
    for (size_t i = 0; i < tracks.size(); ++i)
        bgSounds.push_back(soundSwitch::source(n, "bgSound" + std::to_string(i), tracks[i], true));
}

void PlaySound::start() { initSound(); }

void PlaySound::initSound() {
    isSound = soundSwitch::read(soundSwitch::kSoundKey);
    isMusic = soundSwitch::read(soundSwitch::kMusicKey);
    playBgMusic();
}

void PlaySound::startSound(Node* au) {
    if (au && isSound) au->play();
}

void PlaySound::startSoundBg(Node* au) {
    if (au && isMusic) au->play();
}

void PlaySound::stopSound(Node* au) {
    if (au && au->isPlaying()) au->stop();
}

void PlaySound::playBgMusic() {
    if (bgSounds.empty()) return;
    int n = static_cast<int>(bgSounds.size());
    if (!Services::random) spdlog::error("sound: no random source is wired; the first track plays");
    // The upper bound is exclusive, so two tracks give 0 or 1, both valid indexes into bgSounds.
    int pick = Services::random ? Services::random->range(0, n) : 0;
    startSoundBg(bgSounds[static_cast<size_t>(pick)]);
}

void PlaySound::stopBgMusic() {
    // The random pick is not remembered, so every track is checked and stopSound skips the silent
    // ones.
    for (Node* t : bgSounds) stopSound(t);
}

void PlaySound::turnOnSound() {
    isSound = true;
    soundSwitch::write(soundSwitch::kSoundKey, true);
}

void PlaySound::turnOffSound() {
    isSound = false;
    soundSwitch::write(soundSwitch::kSoundKey, false);
}

void PlaySound::turnOnMusic() {
    isMusic = true;
    soundSwitch::write(soundSwitch::kMusicKey, true);
    // This draws again, so switching music off and on may change the track.
    playBgMusic();
}

void PlaySound::turnOffMusic() {
    isMusic = false;
    soundSwitch::write(soundSwitch::kMusicKey, false);
    stopBgMusic();
}

}  // namespace tw
