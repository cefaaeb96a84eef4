#pragma once
#include <vector>

#include "engine/Node.h"
#include "engine/SingleInstance.h"
#include "rewards/RewardSounds.h"

namespace tw {

// The play scene's sound controller, made by the level controller from its template.
// Audio sources are the children named after the slots (touch, catchedGold, clickOut,
// collectDiamond, catchedDiamond, catchedRock, timeTick, gameOver, victory); missing ones are
// made with the clip of that name. Props: "bgSounds": the clip names of the music tracks
// (default ["bgSounds/0", "bgSounds/1"]); one is picked at random per level.
class PlaySound : public SingleInstance<PlaySound>, public PlayRewardSounds {
public:
    void awake() override;
    void start() override;  // initSound()

    void initSound();
    void startSound(Node* au);
    void startSoundBg(Node* au);
    void stopSound(Node* au);

    void playTouch() override { startSound(touch); }
    void playCatchedGold() { startSound(catchedGold); }
    void playCatchedRock() { startSound(catchedRock); }
    void playCatchedDiamond() override { startSound(catchedDiamond); }
    void playTimeTick() { startSound(timeTick); }
    void playClickOut() { startSound(clickOut); }
    void playCollectDiamond() { startSound(collectDiamond); }
    void playGameOver() { startSound(gameOver); }
    void playVictory() { startSound(victory); }

    // One track of bgSounds, uniformly at random, when music is on.
    void playBgMusic();
    // Stops every track that plays.
    void stopBgMusic();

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
    Node* clickOut = nullptr;
    Node* collectDiamond = nullptr;
    Node* catchedDiamond = nullptr;
    Node* catchedRock = nullptr;
    Node* timeTick = nullptr;
    Node* gameOver = nullptr;
    Node* victory = nullptr;
    std::vector<Node*> bgSounds;
};

}  // namespace tw
