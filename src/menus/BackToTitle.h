#pragma once
#include "engine/Controller.h"

namespace tw {

// Leads back to the title scene: its button binds "BackToTitle.ClickBack", and the back key
// does the same. For scenes whose own controller does not exist yet.
class BackToTitle : public Controller {
public:
    void awake() override;
    void update(float dt) override;

    void ClickBack();
};

}  // namespace tw
