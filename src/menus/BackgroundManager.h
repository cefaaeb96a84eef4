#pragma once
#include <string>

#include "engine/Controller.h"

namespace tw {

// Sets its object's picture to the background of the current mode when the scene starts:
// "bg/bg0" classic, "bg/bg1" comfortable, "bg/bg2" challenge; battle picks 0 or 1 at random.
class BackgroundManager : public Controller {
public:
    void start() override;

    // The background number for a mode; `coin` is a fair 0/1 draw used only in battle.
    static int backgroundIndex(int gameMode, int coin);
    static std::string backgroundPath(int index) { return "bg/bg" + std::to_string(index); }
};

}  // namespace tw
