#pragma once
#include <cstdint>

namespace tw {

// Tells a panel controller that its panel was just shown: update() runs only while the object is
// visible, so a gap in the frames it ran means it was hidden and shown again.
class ShowWatch {
public:
    // True on the first frame of each showing; call once per update() with the frame count.
    bool shownNow(uint64_t frame) {
        const bool fresh = _last == 0 || frame != _last + 1;
        _last = frame;
        return fresh;
    }
    // It has run before (the showing that starts now is not the first).
    bool ranBefore() const { return _last != 0; }

private:
    uint64_t _last = 0;
};

}  // namespace tw
