#pragma once
// One level played in this process by hopline-solve, frame by frame exactly as `hopline --headless`
// runs it (the same set-up, the same fixed 1/60 s frames, input through the same script feed), so a
// line found here replays unchanged from an --input file.

#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/engine/Math.h"

namespace hop::solve {

// A finger pull: wait `wait` frames, press, `moves` drag events of (dx, dy) reference pixels on
// consecutive frames, hold still `hold` frames, release. The press goes down at the ball (moved
// sideways when the drag would leave the screen); x, y record where.
struct Pull {
    int wait = 0;
    int moves = 0;
    float dx = 0, dy = 0;
    int hold = 2;
    // Filled when played.
    int64_t frame = 0;  // the press
    float x = 0, y = 0;
};

enum class Outcome : int32_t {
    Rest,      // the ball lies still on a trampoline whose pin can pull it
    Win,       // Finish, then Complete, with the ball lying in the basket
    Fail,      // Destroy or Failed
    Stuck,     // still, but no trampoline can pull it
    NoLaunch,  // the pull launched nothing
    Timeout,   // still moving long after the launch
    Crash,     // the worker died
};
const char* OutcomeName(Outcome o);

struct Result {
    Outcome outcome = Outcome::Crash;
    int64_t frame = 0;        // the frame the outcome was seen (for Rest: the state's frame)
    int32_t trampoline = -1;  // Rest: index of the trampoline holding the ball, in scene order
    float x = 0, y = 0;       // the ball at the end
    float maxY = -1e9f;       // highest the ball rose
    int32_t launches = 0;     // launches counted so far in the level
    int32_t frames = 0;       // frames simulated for this result
};

// Frame of the first press (the lobby's touch, which also starts the first pull).
constexpr int64_t kFirstPressFrame = 30;

// Starts the game on the level (headless, store file, seed from `options`).
bool StartLevel(const Options& options, std::string& error);
void EndLevel(const Options& options);

int64_t Frame();
void RunFrames(int64_t n);
// Runs frames until Frame() == frame.
void RunTo(int64_t frame);
bool HasMovingParts();
Vec3 BallPosition();
// Index (scene order) of the trampoline whose pin could start a pull of the ball now, or -1 (no pin
// on, locked after a launch, or the ball out of its reach).
int PullableTrampoline();

// Plays the pull from now (fills frame, x, y) and watches what follows.
Result PlayPull(Pull& pull);
// Plays a pull recorded by PlayPull (press frame and place given) and runs to `restFrame`.
void ReplayPull(const Pull& pull, int64_t restFrame);

// The --input script of the pulls (events plus the pulls they came from), and `frames` to run.
std::string ScriptJson(const std::vector<Pull>& pulls, int64_t frames);

}  // namespace hop::solve
