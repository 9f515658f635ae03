#pragma once
// The real hopline binary run headless by a test, and what it left behind: its exit code, its log,
// the --trace and the --dump-state. Each run has a temporary folder of its own (its store, input,
// trace, dump and log), removed when the run has been read.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Json.h"

namespace hoptest {

// A tap for an input script: a press at [x, y] (reference pixels) on a frame, released a frame later.
using Tap = std::pair<int, hop::Json>;

// Appends each tap's press and release to the events of an input script.
void AddTaps(hop::Json& input, const std::vector<Tap>& taps);

// What to run. Every member has an initialiser, so designated initialisers may leave any out.
struct GameArgs {
    std::optional<int> level{};   // --level
    std::optional<int> frames{};  // --frames
    std::optional<int> seed{};    // --seed
    std::string inputFile{};      // --input: a script file, given as it is unless taps are added
    hop::Json input{};            // or a script written for the run (null: none)
    std::vector<Tap> taps{};      // added to the script's events (to an empty script without one)
    std::string save{};           // --save; "" for a fresh store in the run's folder
    std::string storeText{};      // written to the store before the run ("" leaves it as it is)
    std::string assets = HOPLINE_ASSETS_DIR;
    std::string flags{};  // further flags, as on a command line
    bool trace = true;    // --trace and --dump-state
    bool dump = true;
};

// One line of the trace.
struct TraceEvent {
    int frame = 0;
    double time = 0;
    std::string name;
    hop::Json args;
};

struct GameRun {
    int rc = -1;  // the exit code; -1 when the game did not exit by itself
    std::string log;
    std::string traceText;  // the trace as written
    std::vector<TraceEvent> trace;
    hop::Json dump;  // null without one

    // The trace's raises of event, in order.
    std::vector<TraceEvent> All(const std::string& event) const;
    std::vector<int> Frames(const std::string& event) const;
    int Count(const std::string& event) const { return static_cast<int>(All(event).size()); }
    // Raises of events whose names start with prefix ("Haptics.").
    int CountStartingWith(const std::string& prefix) const;
    // The frame of the first raise of event with these arguments (any when null), or -1.
    int FrameOf(const std::string& event, const hop::Json& args = hop::Json()) const;
    // The ball's states, in order, and the first change to state.
    std::vector<std::string> States() const;
    std::optional<TraceEvent> State(const std::string& state) const;
    // The sounds played ("Audio.Play": name, volume heard).
    std::vector<std::pair<std::string, float>> Sounds() const;

    // The dump's entry for the named button, or null.
    const hop::Json* Button(const std::string& name) const;
    // The named button's centre [x, y], or null without it.
    hop::Json Centre(const std::string& name) const;
    // Its centre when a tap there reaches it, else null (absent, or something on top).
    hop::Json TapPoint(const std::string& name) const;
    // The named text as shown, or "(not shown)".
    std::string Text(const std::string& name) const;
};

GameRun RunGame(const GameArgs& args);

// A path or word quoted for the shell.
std::string ShellQuoted(const std::string& word);

}  // namespace hoptest
