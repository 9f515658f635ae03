#pragma once
// The hopline command line.

#include <cstdint>
#include <optional>
#include <string>

namespace hop {

struct Options {
    bool headless = false;
    int frames = -1;  // headless: frames to run (-1: the default); window: quit after N frames when set
    std::string assets;
    std::string save;
    std::optional<uint32_t> seed;
    std::string screenshot;
    std::optional<int> level;
    std::optional<int> edit;  // --edit N: the level editor on level N
    std::string input;
    std::string trace;
    std::string dumpState;
    std::string record;
    std::string probeUrl;      // "" keeps the built-in probe address
    std::string ads = "none";  // ad provider
    bool offline = false;
    std::string events;     // JSON-lines file of app events
    std::string eventsUrl;  // collector the app events are posted to
    bool eventsInitFail = false;
    bool fixedStep = false;  // window and page: 1/60 s per drawn frame, whatever time passed
    bool help = false;
    // Opens the audio output (not a flag: hopline-solve turns it off, since its workers are forked and
    // a mixer thread running at a fork leaves its lock held in the child for ever).
    bool sound = true;
};

// Parses argv; on a bad command line returns false with error set.
bool ParseCommandLine(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();

}  // namespace hop
