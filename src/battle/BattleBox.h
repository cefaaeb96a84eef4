#pragma once
#include <optional>

#include "battle/BattleList.h"
#include "engine/Controller.h"
#include "engine/Math.h"
#include "engine/Node.h"

namespace tw {

// One row of the lobby's battle history: the opponent of entry `boxIndex` (0 newest … 9), the
// verdict and the cups in the row's win or lose colour. Hidden when the entry is missing.
//
// Props: "boxIndex"; "winColor", "loseColor" ("#RRGGBBAA"); the row's parts, by default the
// row's name followed by "Avatar", "Name", "Status", "Cups". The row is a button whose click
// calls "BattleBox.ClickMe".
class BattleBox : public Controller {
public:
    // How far the avatar shrinks on a tap, and the timings of the shrink and the way back.
    static constexpr float kPressedScale = 0.2f;
    static constexpr float kShrinkSeconds = 0.1f;
    static constexpr float kGrowDelay = 0.1f;
    static constexpr float kGrowSeconds = 0.2f;

    void awake() override;
    void start() override;

    void ClickMe();

    int boxIndex = 0;
    Node* opponentAvatar = nullptr;
    Node* opponentUsernameTxt = nullptr;
    Node* battleStatusTxt = nullptr;
    Node* cupsTxt = nullptr;
    Color winColor{46, 125, 50, 255};
    Color loseColor{198, 40, 40, 255};

    const std::optional<BattleItem>& item() const { return _battleItem; }

    // Another player's avatar as this row shows it: a built-in picture number, else none.
    static std::string builtInAvatar(const std::string& avatarUrl);

private:
    std::optional<BattleItem> _battleItem;
};

}  // namespace tw
