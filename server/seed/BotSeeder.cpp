#include "seed/BotSeeder.h"

#include <spdlog/spdlog.h>

namespace tw::server {

bool seedBots(Storage&, int, uint64_t) {
    spdlog::error("seeding is not available yet");
    return false;
}

}  // namespace tw::server
