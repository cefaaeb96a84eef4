#pragma once
#include "board/BoardListener.h"

namespace tw {

class GameManager;

// The board's view of the running level: the level controller, Config and the play sounds.
class LevelBoardListener : public BoardListener {
public:
    explicit LevelBoardListener(GameManager& game) : _game(game) {}
    GameMode gameMode() const override;
    int gameDifficulty() const override;
    int currentLevel() const override;
    bool isPausing() override;
    int maxPic() override;
    BoardGrid challengeShape(int rows, int cols) override;
    std::string collection() override;
    bool tapsOnRelease() override;
    void scoreUp() override;
    void boardEmpty(bool battle) override;
    void addMoveExp() override;
    void playTouch() override;
    void playClickOut() override;
    void playCatchedGold() override;
    void playCollectDiamond() override;

private:
    GameManager& _game;
};

}  // namespace tw
