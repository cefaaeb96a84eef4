#pragma once

namespace tw {

// The driver's "battle" state field (opponent, both scores, ended, verdict) and "recorder" (the
// replay string so far); both absent while the scene has no recorder.
void registerBattleDriverState();

}  // namespace tw
