#pragma once

namespace tw {

// The driver's "lobby" state field (the history rows, the online text, the open panels, the
// video button, the awards paid); absent while the scene has no lobby controller.
void registerLobbyDriverState();

}  // namespace tw
