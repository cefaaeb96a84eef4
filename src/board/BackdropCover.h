#pragma once
#include "engine/Controller.h"
#include "engine/Math.h"

namespace tw {

// Keeps a world picture covering exactly the whole screen at any window shape, centred on the
// camera. Meant for pictures drawn at the size they are shown (the backgrounds), which take
// any proportions without stretching.
class BackdropCover : public Controller {
public:
    void start() override;
    void update(float dt) override;

private:
    void _fit();
};

}  // namespace tw
