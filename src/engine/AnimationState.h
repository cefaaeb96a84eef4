#pragma once
#include <map>
#include <optional>
#include <string>

#include "engine/Math.h"

namespace tw {

// A named look an object can be put in ("PicSelected", "PicIdle"), described in scene data:
//   "states": { "PicSelected": { "tint": "#FFE08AFF", "scale": 1.1,
//                                "pulse": { "amount": 0.06, "period": 0.8, "cycles": 3 },
//                                "colors": { "face": "#FFD54FFF" } },
//               "Burst": { "from": { "scale": 0.4, "alpha": 1 }, "scale": 1.6, "alpha": 0,
//                          "duration": 0.4 } }
// Values not named keep the object's base look. Scale and alpha tween from "from" (or from
// where they stand) to the target over "duration" seconds of game time; 0 means at once.
// "colors" sets the colour of named descendants while the state is on.
struct AnimationState {
    std::optional<Color> tint;   // multiplies the colours of the object and its descendants
    std::optional<float> scale;  // multiplies the object's own scale
    std::optional<float> alpha;  // multiplies the alpha of the object and its descendants
    std::optional<float> fromScale, fromAlpha;
    float duration = 0;
    float pulseAmount = 0;  // scale oscillates by ± amount ...
    float pulsePeriod = 0;  // ... with this period in seconds (0: no pulse)
    std::string next;       // the state played once `duration` has run (empty: none)
    float pulseRate = 0;    // steps per second (0: every frame); an ambient pulse redraws less
    float pulseCycles = 0;  // periods before the pulse rests (0: for ever): an idle screen then costs nothing
    std::map<std::string, Color> colors;
};

}  // namespace tw
