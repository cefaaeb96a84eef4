#pragma once

namespace tw {

// A scene's ruby counters, for rubies the rewards change (gift box, rubies panel): the level
// controller and the title provide it in awake().
class RubyView {
public:
    virtual ~RubyView() = default;
    virtual void updateRubyGUI() = 0;
    // The rubies panel was closed (the level controller continues or keeps its pause).
    virtual void onRubiesPanelClosed() {}
    // The rubies panel was hidden, however it closed: rubies may have come behind it (free tasks).
    virtual void onRubiesPanelHidden() {}
};

}  // namespace tw
