/*
 * Tests the command-line parser and the input scripts that replay pointer events. Parse turns a
 * list of strings into an argv for ParseCommandLine. The script tests load files through
 * InputScript, most of them written to a scratch folder, and check either the error text or the
 * events fed for each frame. Fed events arrive in the shared Input queue, which the tests read and
 * then clear before feeding the next frame.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "platform/engine/Resources.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// The first entry takes the place of the program name that a real argv holds at index 0. The
// others point into args, which is a copy, so the parser gets writable characters that live until
// the call returns.
bool Parse(std::vector<std::string> args, Options& o, std::string& err) {
    std::vector<char*> argv{const_cast<char*>("hopline")};
    for (auto& a : args) argv.push_back(a.data());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data(), o, err);
}

TEST(CommandLineTest, FlagsAndBadValues) {
    Options o;
    std::string err;
    ASSERT_TRUE(
        Parse({"--headless", "--frames", "5", "--seed", "-1", "--level", "7", "--save", "s.json", "--trace", "t.jsonl",
               "--input", "i.json", "--dump-state", "d.json", "--assets", "a", "--screenshot", "x.png"},
              o, err));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 5);
    // A seed of -1 is accepted and wraps to the largest 32-bit value, 4294967295, whereas
    // 99999999999 in the list below does not fit and is refused.
    EXPECT_EQ(o.seed.value(), 0xFFFFFFFFu);
    EXPECT_EQ(o.level.value(), 7);
    EXPECT_EQ(o.dumpState, "d.json");
    EXPECT_FALSE(o.fixedStep);
    // Parses into the same Options, so fixedStep is seen to go from false to true.
    ASSERT_TRUE(Parse({"--probe-url", "http://127.0.0.1:8/ok", "--offline", "--fixed-step"}, o, err)) << err;
    EXPECT_EQ(o.probeUrl, "http://127.0.0.1:8/ok");
    EXPECT_TRUE(o.offline);
    EXPECT_TRUE(o.fixedStep);

    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    for (const Bad& b :
         {Bad{{"--frames"}, "--frames needs a value"}, Bad{{"--frames", "ten"}, "whole number"},
          Bad{{"--level", "0"}, "level number >= 1"}, Bad{{"--seed", "99999999999"}, "32-bit"},
          Bad{{"--fly"}, "unknown option \"--fly\""}, Bad{{"--probe-url", "example.com"}, "is not a URL"},
          Bad{{"--probe-url", "file:///etc/passwd"}, "not an http:// or https:// address"},
          Bad{{"--ads", "acme"}, "--ads needs none or house"}, Bad{{"--edit", "0"}, "level number >= 1"},
          Bad{{"--edit", "3", "--headless"}, "cannot run with --headless"},
          Bad{{"--record", "r.json", "--headless"}, "--record records a window run"},
          Bad{{"--save", ""}, "--save needs a file or folder name"},
          Bad{{"--assets", ""}, "--assets needs a file or folder name"},
          Bad{{"--input", ""}, "--input needs a file or folder name"}}) {
        // Fresh for each case, so nothing set by one refused list can affect the next.
        Options x;
        std::string e;
        EXPECT_FALSE(Parse(b.args, x, e));
        // Looks for a fragment only, so the rest of a message can be reworded without touching the
        // table.
        EXPECT_NE(e.find(b.message), std::string::npos) << e;
    }
}

TEST(InputScriptTest, BadScriptsNameThePlace) {
    hoptest::TempDir dir;
    struct Case {
        const char* text;
        const char* message;
    };
    // Places count from zero, so /events/1/type is the second event's type. The numbers sit just
    // past a limit: 9223372036854775808 is one more than a signed 64-bit integer holds, and
    // 4294967296 one more than 32 bits hold. 1e400 is too large even for a double, so it is
    // reported as an overflow, while 3.5e38 fits a double but not a float and is reported at its
    // field.
    const Case cases[] = {
        {"{\"events\": [", "line 1"},
        {"[]", "/events: expected a list"},
        {R"({"events": [{"frame": 0, "type": "down", "x": 1, "y": 2}]})", "/events/0/frame"},
        {R"({"events": [{"frame": 3, "type": "down", "x": 1, "y": 2}, {"frame": 4, "type": "tap", "x": 1, "y": 2}]})",
         "/events/1/type"},
        {R"({"events": [{"frame": 3, "type": "up", "x": "left", "y": 2}]})", "/events/0/x"},
        {R"({"events": [{"frame": 3, "type": "down", "x": 1e400, "y": 2}]})", "number overflow"},
        {R"({"events": [{"frame": 3, "type": "down", "x": 1, "y": 3.5e38}]})", "/events/0/y"},
        {R"({"events": [{"frame": 9223372036854775808, "type": "down", "x": 1, "y": 2}]})", "/events/0/frame"},
        {R"({"events": [{"frame": 2.5, "type": "down", "x": 1, "y": 2}]})", "/events/0/frame"},
        {R"({"frameTimes": [0.016, -1], "events": []})", "/frameTimes/1: expected a duration of 0 to 3600 seconds"},
        {R"({"frameTimes": [1e400], "events": []})", "number overflow"},
        {R"({"frameTimes": 0.016, "events": []})", "/frameTimes: expected a list"},
        {R"({"seed": 4294967296, "events": []})", "/seed: expected a 32-bit whole number"},
        {R"({"seed": "7", "events": []})", "/seed"},
    };
    for (const Case& c : cases) {
        dir.Write("in.json", c.text);
        InputScript s;
        std::string err;
        EXPECT_FALSE(s.Load(dir.File("in.json"), err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        // Whatever the fault, the message must also name the file.
        EXPECT_NE(err.find("in.json"), std::string::npos) << err;
    }
}

// Files that are not plain files, too large, or fail while read: a message naming the file, no hang.
TEST(InputScriptTest, UnreadableFilesAreRefused) {
    hoptest::TempDir dir;
    std::string fifo = dir.File("fifo");
    // A plain open of a fifo for reading blocks until a writer appears, and none does here, so a
    // loader that did not check the file type first would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string big = dir.File("big.json");
    dir.Write("big.json", "{}");
    // One byte over the limit tests its edge, and resizing reaches that length without writing the
    // content out.
    std::filesystem::resize_file(big, kMaxFileBytes + 1);
    dir.Write("in.json", R"({"events": []})");
    struct Case {
        std::string file;
        const char* faultOp;
        const char* message;
    };
    const Case cases[] = {
        {"/dev/zero", nullptr, "not a regular file"},
        {fifo, nullptr, "not a regular file"},
        {dir.Path(), nullptr, "a folder, not a file"},
        {big, nullptr, "larger than the 16 MB limit"},
        {dir.File("in.json"), "read", "Input/output error"},
        {dir.File("none.json"), nullptr, "No such file or directory"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<hoptest::FileFault> fault;
        // Makes reads of in.json fail with EIO, a case that an ordinary file cannot produce on
        // demand. The pointer is local to the loop body, so the fault object is destroyed before
        // the next case.
        if (c.faultOp) fault = std::make_unique<hoptest::FileFault>(c.faultOp, "in.json", EIO);
        InputScript s;
        std::string err;
        EXPECT_FALSE(s.Load(c.file, err)) << c.file;
        // Compares the whole message, unlike the tests above, so path, wording and reason are all
        // fixed.
        EXPECT_EQ(err, c.file + ": cannot be read (" + c.message + ")");
    }
}

// What a window run records is what a replay reads: seed, every frame's duration to the bit, events.
TEST(InputScriptTest, ARecordingReadsBackExactly) {
    hoptest::TempDir dir;
    InputRecorder rec;
    rec.Start(0xDEADBEEFu);
    // Includes zero, a very small duration and fractions without an exact short decimal form, so a
    // writer that rounded too far would fail the exact comparisons below.
    const float times[] = {0.0f, 1.0f / 60, 0.0171234567f, 0.3333333f, 2.5e-7f};
    const std::vector<PointerEvent> down{{PointerType::Down, {540.125f, 700.3f}}};
    const std::vector<PointerEvent> moveUp{{PointerType::Move, {1.0f / 3, 1e-3f}}, {PointerType::Up, {0, 1919.99f}}};
    // Frames count from 1 and the array from 0, hence f - 1. Frame 2 carries the press, frame 4
    // the move and the release, and the other three pass an empty list.
    for (int f = 1; f <= 5; ++f)
        rec.Frame(f, times[f - 1], f == 2 ? down : f == 4 ? moveUp : std::vector<PointerEvent>{});
    std::string err;
    ASSERT_TRUE(rec.Write(dir.File("rec.json"), err)) << err;
    InputScript s;
    ASSERT_TRUE(s.Load(dir.File("rec.json"), err)) << err;
    EXPECT_EQ(s.Seed(), 0xDEADBEEFu);
    // Frames without events count too: five were recorded, though only two of them had any.
    ASSERT_EQ(s.RecordedFrames(), 5u);
    // The second argument comes back when a frame has no recorded time; -1 cannot be mistaken for
    // a real duration.
    for (int f = 1; f <= 5; ++f) EXPECT_EQ(s.FrameTime(f, -1), times[f - 1]);
    EXPECT_EQ(s.FrameTime(6, -1), -1) << "past the recording";
    std::vector<PointerEvent> seen;
    for (int f = 1; f <= 5; ++f) {
        s.Feed(f);
        for (const auto& e : Input::Events()) seen.push_back(e);
        // Without this, events of an earlier frame could be collected again on the next pass.
        Input::ClearEvents();
    }
    // One event from frame 2 and two from frame 4, in the order they were recorded.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].position.x, 540.125f);
    EXPECT_EQ(seen[1].position.x, 1.0f / 3);
    EXPECT_EQ(seen[2].position.y, 1919.99f);
}

TEST(InputScriptTest, FeedsEventsOfEachFrameAndDropsNonsense) {
    hoptest::TempDir dir;
    dir.Write("in.json", R"({"events": [
        {"frame": 2, "type": "move", "x": 0, "y": 0},
        {"frame": 3, "type": "down", "x": 540, "y": 700},
        {"frame": 3, "type": "down", "x": 1, "y": 1},
        {"frame": 5, "type": "move", "x": 540, "y": 640},
        {"frame": 6, "type": "up", "x": 540, "y": 520}]})");
    InputScript s;
    std::string err;
    ASSERT_TRUE(s.Load(dir.File("in.json"), err)) << err;
    // Starts after the load, so the lines counted below come from feeding alone.
    hoptest::LogCapture log;
    std::vector<PointerType> seen;
    for (int f = 1; f <= 6; ++f) {
        s.Feed(f);
        for (const auto& e : Input::Events()) seen.push_back(e.type);
        Input::ClearEvents();
    }
    // Five events go in and three come out. The move in frame 2 has no press before it, and the
    // second down in frame 3 arrives while the first is still held; both are dropped. Frame 4 has
    // no events and adds nothing.
    EXPECT_EQ(seen, (std::vector<PointerType>{PointerType::Down, PointerType::Move, PointerType::Up}));
    EXPECT_EQ(log.Lines().size(), 2u) << "the move without a press and the second press are reported";
    // Frame 6 holds the last event, so the script is finished once that frame has been fed.
    EXPECT_TRUE(s.Finished());
}

}  // namespace
