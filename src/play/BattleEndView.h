#pragma once

namespace tw {

// The battle result panel as the level controller sees it: shown at the battle's end, then
// told to run its result sequence. Provided by the panel's controller (battle code).
class BattleEndView {
public:
    virtual ~BattleEndView() = default;
    virtual void showResult() = 0;
};

}  // namespace tw
