/*
 * Checks how TraceArgs turns typed values into the text of a JSON array, and how Trace::Open,
 * Write and Close put such arrays into a file with one JSON object per line. The first test works
 * on plain values; the second resets the engine and runs one frame, so that the frame number and
 * time on each line are known in advance.
 */
#include "platform/engine/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

enum class Mood { Calm, Angry };

// Every payload becomes valid JSON: text escaped, numbers short, what JSON cannot hold as null.
TEST(TraceTest, PayloadsAreWrittenAsJson) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Only the address of x matters: a pointer is traced as true or null, not as what it points
    // to.
    int x = 0;
    const std::function<void()> some = [] {}, none;
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {TraceArgs(), "[]"},
        {TraceArgs(int32_t{-3}, int64_t{1} << 40, uint32_t{4000000000u}), "[-3,1099511627776,4000000000]"},
        {TraceArgs(0.1f, 2.5, 1e-7f), "[0.1,2.5,1e-07]"},
        {TraceArgs(nan, inf, -inf), "[null,null,null]"},
        {TraceArgs(true, false), "[true,false]"},
        {TraceArgs(std::string("a\"b\\c\nd\te\x01")), R"(["a\"b\\c\nd\te\u0001"])"},
        {TraceArgs("plain", static_cast<const char*>(nullptr)), R"(["plain",""])"},
        {TraceArgs(Vec2{1, -2}, Vec3{0.5f, 0, 3}), "[[1,-2],[0.5,0,3]]"},
        {TraceArgs(Mood::Angry), "[1]"},
        {TraceArgs(&x, static_cast<int*>(nullptr)), "[true,null]"},
        {TraceArgs(some, none), "[true,null]"},
    };
    // Comparing text pins the exact format; parsing it as well proves that the expected strings
    // are themselves JSON.
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.want);
        Json j;
        std::string error;
        EXPECT_TRUE(ParseJson(c.got, j, error)) << c.got << ": " << error;
    }
}

// Lines carry the frame and game time; nothing is written once the trace is closed.
TEST(TraceTest, LinesCarryFrameAndTimeUntilClosed) {
    hoptest::TempDir dir;
    hoptest::ResetEngine();
    // A folder that does not exist makes Open fail, and the failure must leave no trace active.
    EXPECT_FALSE(Trace::Open(dir.File("no/such/folder/t.jsonl")));
    EXPECT_FALSE(Trace::Active());
    ASSERT_TRUE(Trace::Open(dir.File("t.jsonl")));
    Trace::Write("Start", "[]");
    // One frame of 0.25 s moves the stamp from frame 0, time 0.000, to frame 1, time 0.250.
    Engine::Frame(0.25f);
    Trace::Write("Odd \"name\"", "[1]");
    Trace::Close();
    Trace::Write("Late", "[]");
    std::string text;
    ASSERT_TRUE(ReadTextFile(dir.File("t.jsonl"), text));
    EXPECT_EQ(text,
              "{\"frame\":0,\"time\":0.000,\"event\":\"Start\",\"args\":[]}\n"
              "{\"frame\":1,\"time\":0.250,\"event\":\"Odd \\\"name\\\"\",\"args\":[1]}\n");
}

}  // namespace
