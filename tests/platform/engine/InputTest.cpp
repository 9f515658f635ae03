#include "platform/engine/Input.h"

#include <gtest/gtest.h>

#include <string>

using namespace hop;

namespace {

// Only whole gestures reach the game: a move or release without a press, or a second press while one
// is held, is dropped.
TEST(InputTest, OnlyWholeGesturesAreQueued) {
    struct Case {
        const char* pushed;  // D down, M move, U up
        const char* queued;
        bool heldAfter;
    };
    const Case cases[] = {
        {"DMMU", "DMMU", false}, {"MU", "", false},      {"DDMU", "DMU", false},
        {"DUU", "DU", false},    {"DUDM", "DUDM", true}, {"UMDU", "DU", false},
    };
    for (const Case& c : cases) {
        Input::ClearEvents();
        while (Input::PointerHeld()) Input::Push({PointerType::Up, {}});
        Input::ClearEvents();
        float x = 0;
        for (const char* p = c.pushed; *p; ++p) {
            PointerType t = *p == 'D' ? PointerType::Down : (*p == 'M' ? PointerType::Move : PointerType::Up);
            Input::Push({t, {x += 1, 2}});
        }
        std::string queued;
        for (const PointerEvent& e : Input::Events())
            queued += e.type == PointerType::Down ? 'D' : (e.type == PointerType::Move ? 'M' : 'U');
        EXPECT_EQ(queued, c.queued) << c.pushed;
        EXPECT_EQ(Input::PointerHeld(), c.heldAfter) << c.pushed;
        if (!Input::Events().empty()) {
            EXPECT_EQ(Input::PointerPosition(), Input::Events().back().position) << "the last queued place";
        }
    }
    while (Input::PointerHeld()) Input::Push({PointerType::Up, {}});
    Input::ClearEvents();
}

}  // namespace
