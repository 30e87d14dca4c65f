// What the window tells the game loop: a close request quits; being hidden or minimised pauses (the game
// saves then), once; being shown or restored resumes, once; losing the focus alone changes nothing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "window/WindowFixture.h"

namespace {

void PushWindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}

class WindowEventsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        Frames(3);  // the window's own first events (shown, exposed, focus) are out of the way
    }
};

TEST_F(WindowEventsTest, TheCloseButtonQuits) {
    // SDL adds a quit of its own only while SDL_QUIT_ON_LAST_WINDOW_CLOSE is left on: the close request alone
    // must do.
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    EXPECT_TRUE(window().PollEvents(scene().input()).quit);
    EXPECT_FALSE(window().PollEvents(scene().input()).quit);
}

TEST_F(WindowEventsTest, HiddenOrMinimisedPausesOnceAndShownOrRestoredResumesOnce) {
    struct Step {
        std::vector<SDL_WindowEventID> events;  // in one poll
        std::optional<bool> pause;
    };
    const Step steps[] = {
        // An iconifying window manager unmaps the window: SDL reports it hidden, then minimised.
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_MINIMIZED}, true},
        {{SDL_WINDOWEVENT_MINIMIZED}, std::nullopt},
        {{SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_FOCUS_GAINED}, false},
        {{SDL_WINDOWEVENT_SHOWN}, std::nullopt},
        // Another window in front: the game plays on.
        {{SDL_WINDOWEVENT_FOCUS_LOST}, std::nullopt},
        // A window manager that only marks the window hidden, and one that restores it maximised.
        {{SDL_WINDOWEVENT_MINIMIZED}, true},
        {{SDL_WINDOWEVENT_MAXIMIZED}, false},
    };
    int index = 0;
    for (const Step& step : steps) {
        for (SDL_WindowEventID id : step.events) PushWindowEvent(id);
        EXPECT_EQ(window().PollEvents(scene().input()).pause, step.pause) << "step " << index;
        ++index;
    }
}

TEST_F(WindowEventsTest, OnlyThePrimaryButtonAndAFingerReleaseThePointer) {
    struct Case {
        const char* name;
        Uint32 type;
        Uint8 button;
        Uint32 mouse;  // which mouse; SDL_TOUCH_MOUSEID for one SDL made of a touch
        bool release;
    };
    const Case cases[] = {
        {"left", SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 0, true},
        {"right", SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0, false},
        {"middle", SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 0, false},
        {"side", SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 0, false},
        {"left made of a touch", SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID, false},
        {"left pressed", SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, false},
        {"finger", SDL_FINGERUP, 0, 0, true},
    };
    engine::Input& input = scene().input();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDL_Event e{};
        e.type = c.type;
        if (c.type == SDL_FINGERUP) {
            e.tfinger.x = 0.25f;
            e.tfinger.y = 0.75f;
        } else {
            e.button.button = c.button;
            e.button.which = c.mouse;
            e.button.x = 135;
            e.button.y = 720;
        }
        SDL_PushEvent(&e);
        input.EndFrame();
        window().PollEvents(input);
        EXPECT_EQ(input.GetPointerUp(), c.release);
        if (c.release) {
            // Both land a quarter of the way across and a quarter of the way up.
            EXPECT_NEAR(input.pointerPosition().x, 0.25f * static_cast<float>(width()), 1.0f);
            EXPECT_NEAR(input.pointerPosition().y, 0.25f * static_cast<float>(height()), 1.0f);
        }
    }
    input.EndFrame();
}

}  // namespace
