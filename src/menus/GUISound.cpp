/*
 * Sound switches and audio nodes for the menu scenes. awake() fills the slot pointers through
 * soundSwitch::source and then reads the two stored switches, but starts no music; a caller has to
 * ask for it. Playing goes through startSound or startSoundBg, which check isSound or isMusic at
 * that moment.
 */
#include "menus/GUISound.h"

#include "menus/SoundSwitches.h"

namespace tw {

TW_REGISTER_CONTROLLER(GUISound);

void GUISound::awake() {
    provide<MenuRewardSounds>(this);
    Node& n = node();
    touch = soundSwitch::source(n, "touch", "touch");
    catchedGold = soundSwitch::source(n, "catchedGold", "catchedGold");
    catchedRock = soundSwitch::source(n, "catchedRock", "catchedRock");
    catchedDiamond = soundSwitch::source(n, "catchedDiamond", "catchedDiamond");
    timeTick = soundSwitch::source(n, "timeTick", "timeTick");
    bgMusic = soundSwitch::source(n, "bgMusic", "bgMusic", true);
    bgBattle = soundSwitch::source(n, "bgBattle", "bgBattle", true);
    initSound();
}

void GUISound::initSound() {
    isSound = soundSwitch::read(soundSwitch::kSoundKey);
    isMusic = soundSwitch::read(soundSwitch::kMusicKey);
}

void GUISound::startSound(Node* au) {
    if (au && isSound) au->play();
}

void GUISound::startSoundBg(Node* au) {
    if (au && isMusic) au->play();
}

void GUISound::stopSound(Node* au) {
    // A null slot or a source that is already silent is left alone, so stopping twice is harmless.
    if (au && au->isPlaying()) au->stop();
}

void GUISound::turnOnSound() {
    isSound = true;
    soundSwitch::write(soundSwitch::kSoundKey, true);
}

void GUISound::turnOffSound() {
    isSound = false;
    soundSwitch::write(soundSwitch::kSoundKey, false);
}

void GUISound::turnOnMusic() {
    isMusic = true;
    soundSwitch::write(soundSwitch::kMusicKey, true);
    // The flag must already be true here, because startSoundBg does nothing while isMusic is
    // false.
    startSoundBg(bgMusic);
}

void GUISound::turnOffMusic() {
    isMusic = false;
    soundSwitch::write(soundSwitch::kMusicKey, false);
    stopSound(bgMusic);
}

}  // namespace tw
