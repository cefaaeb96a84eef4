#include "menus/BackgroundManager.h"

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
    static Random fallback(0);  // only without the app's seeded source
    Random& random = Services::random ? *Services::random : fallback;
    const int coin = Config::isBattleMode() ? random.range(0, 2) : 0;
    node().setSprite(backgroundPath(backgroundIndex(Config::gameMode, coin)));
}

}  // namespace tw
