#include "engine/Controller.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace tw {

// Binds the probe scenes' buttons; a click writes the status label the driver reads.
class AccountProbe : public Controller {
public:
    void awake() override {
        scene().bindHandler("ClickProbeSend", [this](const ClickEvent&) { status("sent"); });
        scene().bindHandler("ClickProbeHidden", [this](const ClickEvent&) { status("hidden"); });
    }

private:
    void status(const std::string& text) {
        if (Node* n = scene().find("statusTxt")) n->setText(text);
    }
};
TW_REGISTER_CONTROLLER(AccountProbe);

}  // namespace tw
