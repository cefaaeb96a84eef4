// onEnable/onDisable follow what is visible, and provided interfaces go with their controller.
#include <functional>
#include <map>

#include "EngineFixture.h"
#include "engine/Interfaces.h"

namespace tw {
namespace {

struct Greeter {
    virtual ~Greeter() = default;
    virtual std::string name() const = 0;
};

// Logs its events; a test may hook one of them to change the scene from inside the call.
class ShowProbe : public Controller, public Greeter {
public:
    // Static and keyed by node name, since the scene loader makes the probes and their onEnable
    // can run before a test could reach one. A hook stays set until it is replaced or cleared, so
    // it runs on each matching event.
    static inline std::map<std::string, std::function<void()>> onEnableHook, onDisableHook;

    void awake() override {
        ProbeLog::calls.push_back("awake:" + node().name());
        provide<Greeter>(this);
    }
    void start() override { ProbeLog::calls.push_back("start:" + node().name()); }
    void onEnable() override {
        ProbeLog::calls.push_back("enable:" + node().name());
        // The event is logged before the hook runs, so whatever the hook causes lands after it:
        // "enable:inner" comes first, then the "disable:deep" that its hook brings about.
        if (auto it = onEnableHook.find(node().name()); it != onEnableHook.end()) it->second();
    }
    void onDisable() override {
        ProbeLog::calls.push_back("disable:" + node().name());
        if (auto it = onDisableHook.find(node().name()); it != onDisableHook.end()) it->second();
    }
    void onDestroy() override { ProbeLog::calls.push_back("destroy:" + node().name()); }
    std::string name() const override { return node().name(); }
};

// Logs onEnable only, so in the expected lists this controller shows up as "enable:single1" with
// no awake, start or destroy entry.
class ShowSingle : public SingleInstance<ShowSingle>, public Greeter {
public:
    void awake() override { provide<Greeter>(this); }
    void onEnable() override { ProbeLog::calls.push_back("enable:" + node().name()); }
    std::string name() const override { return node().name(); }
};

TW_REGISTER_CONTROLLER(ShowProbe);
TW_REGISTER_CONTROLLER(ShowSingle);

struct Shown : EngineFixture {
    // The hooks are emptied before load(), because loading already runs awake and onEnable, and a
    // hook left in the static maps would fire there.
    void SetUp() override {
        EngineFixture::SetUp();
        ShowProbe::onEnableHook.clear();
        ShowProbe::onDisableHook.clear();
        load("Shown");
    }
    // Hooks capture the fixture and look up nodes through it, so they go before the base class
    // takes the engine down and can't run on events raised by that.
    void TearDown() override {
        ShowProbe::onEnableHook.clear();
        ShowProbe::onDisableHook.clear();
        EngineFixture::TearDown();
    }
    // The calls since the last look.
    std::vector<std::string> calls() { return std::exchange(ProbeLog::calls, {}); }
    // Keeps the order in which the interfaces were provided, which for a loaded scene is the order
    // of the awake calls.
    std::vector<std::string> greeters() {
        std::vector<std::string> out;
        for (Greeter* g : Interfaces::instance().all<Greeter>()) out.push_back(g->name());
        return out;
    }
};

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(Shown, VisibleObjectsAreEnabledOnceTheSceneIsAwakeAndBeforeTheirStart) {
    // "inner" and "off" wake although they are hidden, but get no enable. All awakes come before
    // the first enable.
    EXPECT_THAT(calls(), ElementsAre("awake:root", "awake:inner", "awake:off", "awake:deep", "enable:root",
                                     "enable:deep", "enable:single1"));
    frames(1);
    // Only the visible probes start; the hidden ones have woken but stay unstarted.
    EXPECT_THAT(calls(), ElementsAre("start:root", "start:deep"));
    frames(3);
    EXPECT_THAT(calls(), IsEmpty()) << "nothing repeats while nothing changes";
}

TEST_F(Shown, ShowingAndHidingFollowsTheObjectAndItsParents) {
    // Drops the events of the load, so that the first step is compared with its own events only.
    calls();
    struct Step {
        const char* node;
        bool active;
        std::vector<std::string> expected;
    };
    // Each step starts from the state the one before it left, so the order matters. For example,
    // "off" is switched off and on again under the hidden panel without an event, and because it
    // ends switched on, showing the panel enables it together with "inner".
    const std::vector<Step> steps = {
        {"panel", true, {"enable:inner"}},                   // "off" stays hidden under it
        {"panel", true, {}},                                 // no change, no event
        {"off", true, {"enable:off"}},                       //
        {"panel", false, {"disable:inner", "disable:off"}},  // a parent hides both
        {"off", false, {}},                                  // already hidden by its parent
        {"off", true, {}},                                   // still hidden by its parent
        {"panel", true, {"enable:inner", "enable:off"}},     //
        {"group", false, {"disable:deep"}},                  // two levels up
        {"nested", false, {}},                               //
        {"group", true, {}},                                 // "nested" still hides it
        {"nested", true, {"enable:deep"}},                   //
    };
    for (const Step& s : steps) {
        // The events are read straight after setActive with no frame in between, so they must be
        // raised inside the call.
        find(s.node)->setActive(s.active);
        EXPECT_EQ(calls(), s.expected) << s.node << (s.active ? " shown" : " hidden");
    }
}

TEST_F(Shown, AnObjectThatGoesWhileVisibleIsDisabledFirst) {
    calls();
    // No frame has run since the load, so "deep" is still waiting for its start. It goes without
    // one, while "start:root" is logged in the same frame.
    find("deep")->destroy();
    find("inner")->destroy();  // hidden: no onDisable
    frames(1);
    EXPECT_THAT(calls(), ElementsAre("start:root", "disable:deep", "destroy:deep", "destroy:inner"));
    load("Shown");
    // Only the first two entries are checked, since the load goes on to log the new scene's events
    // as well.
    const auto c = calls();
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[0], "disable:root") << "a scene change disables what was visible";
    EXPECT_EQ(c[1], "destroy:root");
}

TEST_F(Shown, ObjectsMadeFromTemplatesAreEnabledAfterTheirAwake) {
    calls();
    // awake runs inside instantiate, before any frame; the enable waits until the parent is shown.
    Node* n = engine->scene().instantiate("Shown", {0, 0}, find("panel"));
    ASSERT_NE(n, nullptr);
    EXPECT_THAT(calls(), ElementsAre("awake:Shown")) << "made under a hidden panel";
    find("panel")->setActive(true);
    // "off" is missing because it is switched off itself, so showing its parent does not make it
    // visible.
    EXPECT_THAT(calls(), ElementsAre("enable:inner", "enable:Shown"));
    // Without the hidden panel as parent the new object is visible at once, so its enable follows
    // its awake within the same call.
    engine->scene().instantiate("Shown", {0, 0}, nullptr);
    EXPECT_THAT(calls(), ElementsAre("awake:Shown", "enable:Shown"));
}

TEST_F(Shown, EventsThatChangeTheSceneLeaveEveryControllerInStep) {
    calls();
    // Showing the panel hides the group; hiding "inner" again shows it back.
    ShowProbe::onEnableHook["inner"] = [this] { find("group")->setActive(false); };
    ShowProbe::onDisableHook["inner"] = [this] { find("group")->setActive(true); };
    // "deep" sits below the group, so the hook's nested setActive disables it before this outer
    // call returns.
    find("panel")->setActive(true);
    EXPECT_THAT(calls(), ElementsAre("enable:inner", "disable:deep"));
    find("panel")->setActive(false);
    EXPECT_THAT(calls(), ElementsAre("disable:inner", "enable:deep"));
    // An object that hides itself while being shown ends hidden, told once each way.
    ShowProbe::onEnableHook["off"] = [this] { find("off")->setActive(false); };
    // The earlier hooks on "inner" are still set, which is why showing the panel disables "deep"
    // again here.
    find("panel")->setActive(true);
    find("off")->setActive(true);
    EXPECT_THAT(calls(), ElementsAre("enable:inner", "disable:deep", "enable:off", "disable:off"));
    // The hook's inner setActive(false) has to win: the outer setActive(true) must not restore the
    // visible state once the hook returns.
    EXPECT_FALSE(find("off")->isVisible());
}

TEST_F(Shown, ProvidedInterfacesGoWithTheirController) {
    // "inner" and "off" are listed although hidden, because providing happens in awake and does
    // not depend on being visible.
    EXPECT_THAT(greeters(), ElementsAre("root", "inner", "off", "deep", "single1"))
        << "a refused second single instance provides nothing";
    ASSERT_NE(findInterface<Greeter>(), nullptr);
    EXPECT_EQ(findInterface<Greeter>()->name(), "single1") << "the last one provided";

    // destroy() only marks the object; its interfaces can still be found until the frame has run.
    find("single1")->destroy();
    find("deep")->destroy();
    EXPECT_THAT(greeters(), ElementsAre("root", "inner", "off", "deep", "single1")) << "until the frame ends";
    frames(1);
    EXPECT_THAT(greeters(), ElementsAre("root", "inner", "off"));

    // A provider that is no controller, so no scene owns it and only the Provided handle decides
    // how long it is listed.
    struct Fixed : Greeter {
        std::string name() const override { return "fixed"; }
    } fixed;
    {
        // The handle lives in an inner block so that it ends before the checks below, and before
        // the object it points to.
        Provided<Greeter> provided(&fixed);
        EXPECT_EQ(findInterface<Greeter>()->name(), "fixed");
        load("Second");  // no greeters there
        EXPECT_THAT(greeters(), ElementsAre("fixed")) << "a scene change drops only its own";
    }
    // With the handle gone and no greeter in "Second", nothing is left to find, and the lookup
    // gives null.
    EXPECT_EQ(findInterface<Greeter>(), nullptr);
    load("Shown");
    engine.reset();
    EXPECT_THAT(greeters(), IsEmpty()) << "nothing outlives the engine's objects";
}

}  // namespace
}  // namespace tw
