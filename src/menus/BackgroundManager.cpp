#include "menus/BackgroundManager.h"

#include <spdlog/spdlog.h>

#include "engine/Node.h"
#include "engine/Random.h"
#include "engine/Services.h"
#include "state/Config.h"

namespace tw {

TW_REGISTER_CONTROLLER(BackgroundManager);

int BackgroundManager::backgroundIndex(int gameMode, int coin) {
    // Battle has no picture of its own: one of the first two, at random.
    if (gameMode == 3) return coin == 0 ? 0 : 1;
    return gameMode;
}

void BackgroundManager::start() {
    if (Config::isBattleMode() && !Services::random)
        spdlog::error("background: no random source is wired; the battle shows the first picture");
    const int coin = Config::isBattleMode() && Services::random ? Services::random->range(0, 2) : 0;
    node().setSprite(backgroundPath(backgroundIndex(Config::gameMode, coin)));
}

}  // namespace tw
