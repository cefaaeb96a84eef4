#pragma once
#include "engine/Controller.h"
#include "engine/Math.h"

namespace tw {

// Keeps a world picture covering the whole screen at any window shape: it is scaled evenly
// (its proportions kept) until no edge of the screen shows past it, and centred on the
// camera. A wide picture on a tall phone shows its middle, larger.
class BackdropCover : public Controller {
public:
    void start() override;
    void update(float dt) override;

private:
    void _fit();
    Vec2 _baseScale{1, 1};
};

}  // namespace tw
