// Another program sizes the window past the drawable cap at the worst moment of a frame: after the game's
// size check, before the driver looks at the size to make the frame's buffers (at 32,767 square they are
// past what the driver can address, and it crashed). The frame must be made at a size within the cap, and
// the window sized back at the next check.
#include <gtest/gtest.h>
#include <unistd.h>

#include "render/DrawableCap.h"
#include "window/WindowFixture.h"
// Last: its macros (None, Bool, Status) would rename what the headers above declare.
#include <X11/Xlib.h>

namespace {

class WindowSizeRaceTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        id_ = window().x11WindowForTesting();
        if (id_ == 0) GTEST_SKIP() << "the window is no X window";
        other_ = XOpenDisplay(nullptr);
        ASSERT_NE(other_, nullptr);
        XGetWindowAttributes(other_, id_, &start_);
        renderer().AroundWindowSizing([this] { window().KeepDrawableWithinCap(); },
                                      [this] { window().ReleaseDrawableSize(); });
    }
    void TearDown() override {
        if (other_ != nullptr) {
            window().AfterSizeCheckForTesting(nullptr);
            renderer().AroundWindowSizing(nullptr, nullptr);
            XResizeWindow(other_, id_, static_cast<unsigned>(start_.width),
                          static_cast<unsigned>(start_.height));
            XSync(other_, False);
            Frames(2);
            XCloseDisplay(other_);
        }
        WindowTest::TearDown();
    }
    XWindowAttributes Now() {
        XWindowAttributes now{};
        XGetWindowAttributes(other_, id_, &now);
        return now;
    }

    ::Window id_ = 0;
    ::Display* other_ = nullptr;
    XWindowAttributes start_{};
};

TEST_F(WindowSizeRaceTest, AResizeLandingBetweenTheSizeCheckAndTheDriversLookWaitsUntilTheBuffersAreMade) {
    Frames(2);
    int resizes = 0;
    window().AfterSizeCheckForTesting([&] {
        if (resizes++ > 0) return;
        XResizeWindow(other_, id_, 32767, 32767);
        XFlush(other_);
        usleep(100 * 1000);  // time enough for the server to apply it, were it serving the other program
    });
    Frames(1);  // the driver makes this frame's buffers after the resize was sent
    EXPECT_EQ(resizes, 1);
    // The resize took effect after the frame's buffers were made, and the next check sizes the window back.
    EXPECT_EQ(Now().width, 32767) << "the other program's resize was lost, not held off";
    Frames(1);
    const XWindowAttributes after = Now();
    EXPECT_LE(after.width, render::kMaxDrawableSide);
    EXPECT_LE(after.height, render::kMaxDrawableSide);
}

}  // namespace
