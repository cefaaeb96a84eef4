#pragma once
#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "rewards/RewardSounds.h"

namespace tw {

// The menu scenes' sound controller ("Title", "Battle"). Naming it in a scene file is enough:
//   { "name": "GUISound", "kind": "empty", "controller": "GUISound" }
// Its audio sources are the children named after the slots (touch, catchedDiamond,
// catchedRock, timeTick, bgMusic, bgBattle); missing ones are made with the clip of that
// name (the music tracks loop).
class GUISound : public SingleInstance<GUISound>, public MenuRewardSounds {
public:
    void awake() override;

    void initSound();
    void startSound(Node* au);
    void startSoundBg(Node* au);
    void stopSound(Node* au);

    void playTouch() override { startSound(touch); }
    void playCatchedGold() { startSound(catchedGold); }
    void playCatchedRock() { startSound(catchedRock); }
    void playCatchedDiamond() override { startSound(catchedDiamond); }
    void playTimeTick() { startSound(timeTick); }

    void playBgMusic() { startSoundBg(bgMusic); }
    void stopBgMusic() { stopSound(bgMusic); }
    void playBattleMusic() { startSoundBg(bgBattle); }
    void stopBattleMusic() { stopSound(bgBattle); }

    void turnOnSound();
    void turnOffSound();
    void turnOnMusic();
    void turnOffMusic();
    bool getIsSoundOn() const { return isSound; }
    bool getIsMusicOn() const { return isMusic; }

    bool isSound = true;
    bool isMusic = true;
    Node* touch = nullptr;
    Node* catchedGold = nullptr;
    Node* catchedRock = nullptr;
    Node* catchedDiamond = nullptr;
    Node* timeTick = nullptr;
    Node* bgMusic = nullptr;
    Node* bgBattle = nullptr;
};

}  // namespace tw
