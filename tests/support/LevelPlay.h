#pragma once
// Plays a shipped level in this process as `hopline --headless --level N --input SCRIPT` does: the
// real assets, a fresh settings store in a temporary folder, fixed 1/60 s frames. For benchmarks and
// tests that need to look inside frames (timings, allocations). No test framework needed.

#include <string>

#include "app/InputScript.h"

namespace hoptest {

class LevelPlay {
public:
    LevelPlay() = default;
    ~LevelPlay();
    LevelPlay(const LevelPlay&) = delete;
    LevelPlay& operator=(const LevelPlay&) = delete;

    // Resets the engine and loads the start scene with `level` stored as the player's level; the
    // level is built in the first frame. False with error when the script or project cannot be read.
    bool Start(int level, const std::string& scriptFile, std::string& error);
    // One headless frame: the script's events of the frame, then a 1/60 s engine frame.
    void Frame();
    // Ends the run (engine reset, store closed, temporary folder removed).
    void Stop();

    // The ball's state name ("Complete" once won); "" without a ball.
    static std::string BallState();

private:
    hop::InputScript script_;
    std::string dir_;
};

// Path of a committed play script (tests/play/scripts/NAME).
std::string PlayScript(const std::string& name);
// How many levels are authored: assets/Levels/Level_1.json, Level_2.json ... up to the first gap.
int AuthoredLevelCount();
// The frames a committed winning line is replayed for, to see the level complete: its "frames" (the
// solver writes them), else 400 past its last event; 0 when the script cannot be read.
int WinningLineFrames(const std::string& script);

}  // namespace hoptest
