// Touch screens through SDL's events: a finger tap is one click, taken when the finger lifts.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/EngineFixture.h"
#include "platform/sdl/SdlPointer.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The Basic scene's button A, on a 1280 x 720 window (points = pixels).
constexpr float kW = 1280, kH = 720;
constexpr Vec2 kButton{1220, 35};

// SDL gives finger positions as fractions of the window, so pixels are divided by its size: x 1220
// becomes 1220 / 1280 = 0.953. The default touch id is an ordinary device, unlike
// SDL_MOUSE_TOUCHID, which marks touches made from the mouse.
SDL_Event finger(Uint32 type, Vec2 px, SDL_FingerID id = 1, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = px.x / kW;
    e.tfinger.y = px.y / kH;
    return e;
}

SDL_Event mouse(Uint32 type, Vec2 px, Uint32 which) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events use different members of the SDL_Event union, so the fields must be
    // filled in the one that matches the type. In both, which tells a real mouse from
    // SDL_TOUCH_MOUSEID.
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = int(px.x);
        e.motion.y = int(px.y);
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = int(px.x);
        e.button.y = int(px.y);
    }
    return e;
}

struct TouchFixture : EngineFixture {
    SdlPointer pointer;
    void send(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) pointer.handle(e, engine->input(), {kW, kH}, {kW, kH});
    }
};

TEST_F(TouchFixture, AFingerTapWithItsCopiedMouseEventsClicksOnceWhenItLifts) {
    load("Basic");
    frames(1);
    // SDL's order on a touch screen: the finger, then the mouse events it makes from it.
    send({finger(SDL_FINGERDOWN, kButton), mouse(SDL_MOUSEMOTION, kButton, SDL_TOUCH_MOUSEID),
          mouse(SDL_MOUSEBUTTONDOWN, kButton, SDL_TOUCH_MOUSEID)});
    frames(1);
    EXPECT_THAT(ProbeLog::clicks, IsEmpty()) << "a finger still down has not tapped";
    send({finger(SDL_FINGERUP, kButton), mouse(SDL_MOUSEBUTTONUP, kButton, SDL_TOUCH_MOUSEID)});
    frames(1);
    EXPECT_THAT(ProbeLog::clicks, ElementsAre("A:btnA:7:seven"));
    // Further frames without events show that the click is neither repeated nor added to by the
    // copied mouse events.
    frames(2);
    EXPECT_EQ(ProbeLog::clicks.size(), 1u);
}

TEST_F(TouchFixture, AFingerOnTheWorldIsOneTapAtThePointItTouched) {
    load("Basic");
    frames(1);
    const Vec2 px = engine->camera().worldToScreen({2.3f, 1.2f});
    int downs = 0, ups = 0;
    // A little wobble within the tolerance is still a tap.
    send({finger(SDL_FINGERDOWN, px), mouse(SDL_MOUSEBUTTONDOWN, px, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERMOTION, {px.x + 5, px.y + 4})});
    // Down and up are read after each frame and summed over three, so the test does not depend on
    // which frame reports them.
    for (int i = 0; i < 3; ++i) {
        frames(1);
        downs += engine->input().pointerWentDown();
        ups += engine->input().pointerWentUp();
    }
    EXPECT_EQ(downs + ups, 0);
    send({finger(SDL_FINGERUP, {px.x + 5, px.y + 4}), mouse(SDL_MOUSEBUTTONUP, px, SDL_TOUCH_MOUSEID)});
    for (int i = 0; i < 3; ++i) {
        frames(1);
        downs += engine->input().pointerWentDown();
        ups += engine->input().pointerWentUp();
        if (i == 0) {
            // The tap is placed where the finger went down, not where it lifted 5 and 4 pixels
            // away.
            EXPECT_NEAR(engine->input().pointerScreen().x, px.x, 0.01);
            EXPECT_NEAR(engine->input().pointerScreen().y, px.y, 0.01);
        }
    }
    // Both edges come from the lift alone, since the sum was still 0 while the finger was held.
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
}

TEST_F(TouchFixture, ADragASecondFingerAndMouseMadeTouchesDoNotTap) {
    load("Basic");
    frames(1);
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
    };
    // Three times the tap tolerance to the left, so moving here ends any chance of a tap, even
    // when the finger lifts back on the button.
    const Vec2 far{kButton.x - 3 * SdlPointer::kTapSlop, kButton.y};
    const Case cases[] = {
        {"dragged off and back",
         {finger(SDL_FINGERDOWN, kButton), finger(SDL_FINGERMOTION, far), finger(SDL_FINGERUP, kButton)}},
        {"second finger",
         {finger(SDL_FINGERDOWN, {600, 400}, 1), finger(SDL_FINGERDOWN, kButton, 2),
          finger(SDL_FINGERUP, kButton, 2), finger(SDL_FINGERMOTION, far, 1), finger(SDL_FINGERUP, far, 1)}},
        {"touch made from the mouse",
         {finger(SDL_FINGERDOWN, kButton, 1, SDL_MOUSE_TOUCHID), finger(SDL_FINGERUP, kButton, 1, SDL_MOUSE_TOUCHID)}},
    };
    // The cases share one pointer, so each list lifts every finger it puts down and leaves nothing
    // held for the next. In the second case finger 2 makes a full tap on the button, but finger 1
    // is already down elsewhere.
    for (const Case& c : cases) {
        for (const SDL_Event& e : c.events) pointer.handle(e, engine->input(), {kW, kH}, {kW, kH});
        frames(1);
        EXPECT_THAT(ProbeLog::clicks, IsEmpty()) << c.name;
        EXPECT_FALSE(engine->input().pointerWentDown()) << c.name;
    }
}

TEST_F(TouchFixture, AMouseStillClicksAndHiDpiPointsBecomePixels) {
    load("Basic");
    frames(1);
    // A window of 640 x 360 points drawn on 1280 x 720 pixels.
    const Vec2 points{kButton.x / 2, kButton.y / 2};
    // The button's centre is sent in points as 610, 17.5, which mouse() cuts to 610, 17. Doubled
    // to pixels that is 1220, 34. Without the scaling the click would land far from the button.
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)})
        pointer.handle(mouse(type, points, 0), engine->input(), {kW / 2, kH / 2}, {kW, kH});
    frames(1);
    EXPECT_THAT(ProbeLog::clicks, ElementsAre("A:btnA:7:seven"));
    SDL_Event down = finger(SDL_FINGERDOWN, kButton), up = finger(SDL_FINGERUP, kButton);
    // A finger's position is a fraction of the window, so the same event fits whatever the ratio
    // of points to pixels.
    pointer.handle(down, engine->input(), {kW / 2, kH / 2}, {kW, kH});
    pointer.handle(up, engine->input(), {kW / 2, kH / 2}, {kW, kH});
    frames(1);
    // A running total: one click from the mouse and one from the finger.
    EXPECT_EQ(ProbeLog::clicks.size(), 2u);
}

}  // namespace
}  // namespace tw
