#include "engine/input/PageInput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using Type = InputEvent::Type;

namespace {

// A 360 x 640 CSS-pixel canvas drawn at 540 x 960 (a device pixel ratio of 1.5).
class PageInputTest : public ::testing::Test {
protected:
    PageInputTest() { page.SetCanvas(360.0f, 640.0f, 540, 960); }

    std::vector<InputEvent> Poll() {
        std::vector<InputEvent> events;
        page.Poll(events);
        return events;
    }
    static std::string Kinds(const std::vector<InputEvent>& events) {
        std::string out;
        for (const InputEvent& e : events) {
            static const char* const names[] = {"down", "move", "up", "cancel", "bdown", "bup", "kdown", "kup"};
            out += (out.empty() ? "" : " ") + std::string(names[static_cast<int>(e.type)]) + "@" +
                   std::to_string(e.pointerId);
        }
        return out;
    }

    PageInput page;
};

TEST_F(PageInputTest, PagePixelsBecomeDrawablePixelsFromTheBottomLeft) {
    const PageInput::TouchPoint corner{7, 0.0f, 0.0f};
    const PageInput::TouchPoint middle{7, 180.0f, 320.0f};
    page.TouchStart({&corner, 1});
    page.TouchMove({&middle, 1});
    const auto events = Poll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].position, glm::vec2(0.0f, 959.0f));  // the page's top row is our top row
    EXPECT_EQ(events[1].position, glm::vec2(270.0f, 479.0f));
    EXPECT_EQ(events[0].pointerId, PageInput::kFingerPointerId);
}

// Only the first finger down drives the pointer; others never join its drag, nor take over when it lifts.
TEST_F(PageInputTest, TheFirstFingerIsThePointerAndOthersAreIgnored) {
    const PageInput::TouchPoint first{1, 100.0f, 100.0f};
    const PageInput::TouchPoint second{2, 200.0f, 200.0f};
    const PageInput::TouchPoint third{3, 50.0f, 50.0f};
    page.TouchStart({&first, 1});
    page.TouchStart({&second, 1});
    page.TouchMove({&second, 1});
    page.TouchMove({&first, 1});
    EXPECT_EQ(Kinds(Poll()), "down@0 move@0");

    page.TouchEnd({&first, 1}, false, 1);  // the second finger stays down
    page.TouchMove({&second, 1});
    page.TouchStart({&third, 1});  // still a finger on the glass: not a new pointer yet
    EXPECT_EQ(Kinds(Poll()), "up@0");

    page.TouchEnd({&second, 1}, false, 1);
    page.TouchEnd({&third, 1}, false, 0);  // all lifted
    page.TouchStart({&third, 1});
    EXPECT_EQ(Kinds(Poll()), "down@0");
}

TEST_F(PageInputTest, ACanceledTouchOrALostPageIsNoTap) {
    const PageInput::TouchPoint finger{4, 10.0f, 10.0f};
    page.TouchStart({&finger, 1});
    page.TouchEnd({&finger, 1}, true, 0);
    EXPECT_EQ(Kinds(Poll()), "down@0 cancel@0");

    page.TouchStart({&finger, 1});
    page.MouseDown(0, 5.0f, 5.0f);
    page.MouseDown(2, 5.0f, 5.0f);
    page.CancelAll();
    EXPECT_EQ(Kinds(Poll()), "down@0 down@-1 bdown@-1 cancel@0 cancel@-1 bup@-1");
    page.TouchEnd({&finger, 1}, false, 0);  // the finger that was canceled lifts later: nothing more
    page.MouseUp(0, 5.0f, 5.0f);
    EXPECT_EQ(Kinds(Poll()), "");
}

TEST_F(PageInputTest, TheMouseIsTheMousePointerWithItsButtons) {
    page.MouseMove(30.0f, 40.0f);
    page.MouseDown(0, 30.0f, 40.0f);
    page.MouseDown(0, 30.0f, 40.0f);  // a repeated press is one press
    page.MouseUp(0, 60.0f, 40.0f);
    page.MouseDown(1, 0.0f, 0.0f);  // the page's middle button is our button 2
    page.MouseUp(3, 0.0f, 0.0f);    // buttons we do not use are dropped
    page.MouseUp(1, 0.0f, 0.0f);
    const auto events = Poll();
    EXPECT_EQ(Kinds(events), "move@-1 down@-1 up@-1 bdown@-1 bup@-1");
    EXPECT_EQ(events[2].position, glm::vec2(90.0f, 899.0f));
    EXPECT_EQ(events[3].button, 2);
}

}  // namespace
