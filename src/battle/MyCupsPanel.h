#pragma once
#include <array>

#include "battle/LobbyListPanel.h"
#include "engine/Node.h"

namespace tw {

// How many weekly awards the player received in each rank band: 1, 2 to 3, 4 to 10, 11 to 20,
// 21 to 50, above 50. Texts: props "cupsTxts" (six object names), else "myCupsBand0" … "5".
// Binds "MyCupsPanel.ClickCloseMe".
class MyCupsPanel : public LobbyListPanel {
public:
    // A rank inside each band, in band order.
    static constexpr std::array<int, 6> kBandRanks{1, 2, 5, 15, 25, 80};

    std::array<Node*, 6> cupsTxts{};

    void awake() override;

private:
    void fill() override;
};

}  // namespace tw
