#include "app/GameHost.h"
#include "engine/Controller.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "state/Config.h"

namespace tw {

namespace {

// Stand-in for the title scene's controller: the three play buttons and the back key.
class StandInTitle : public Controller {
public:
    void awake() override {
        scene().bindHandler("ClickStart", [](const ClickEvent& e) {
            Config::setGameMode(e.intArg(0));
            Engine::get().loadScene("Main");
        });
        scene().bindHandler("ClickQuit", [](const ClickEvent&) { Engine::get().quit(0); });
    }
    void update(float) override {
        if (engine().input().backPressed()) engine().quit(0);
    }
};

// Stand-in for the play scene: says which mode was chosen and leads back.
class StandInPlay : public Controller {
public:
    void awake() override {
        scene().bindHandler("ClickBackToTitle", [](const ClickEvent&) { Engine::get().loadScene("Title"); });
    }
    void start() override {
        static const char* modes[] = {"Classic", "Comfortable", "Challenge", "Battle"};
        int m = Config::gameMode;
        if (Node* l = scene().find("modeLabel"))
            l->setText(std::string(modes[m >= 0 && m < 4 ? m : 0]) + " mode");
    }
    void update(float) override {
        if (engine().input().backPressed()) engine().loadScene("Title");
    }
};

}  // namespace

void registerPlaceholderControllers() {
    static bool done = false;
    if (done) return;
    done = true;
    ControllerRegistry::add("StandInTitle", [] { return std::make_unique<StandInTitle>(); });
    ControllerRegistry::add("StandInPlay", [] { return std::make_unique<StandInPlay>(); });
}

}  // namespace tw
