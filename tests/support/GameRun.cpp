/*
 * Builds one shell command from a GameArgs, runs the game binary with it and reads the files the
 * run left in a temporary folder into a GameRun. RunGame does the process work and must read
 * everything before it returns, because the folder goes with it. The query methods work on the
 * trace and dump held in the result, so they start no process and can be called in whatever order
 * a test likes.
 */
#include "support/GameRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/engine/Resources.h"
#include "support/TestSupport.h"

namespace hoptest {

// Events that are missing or not an array are replaced by an empty array; otherwise the taps go
// after the ones already there, without sorting by frame. A tap {10, [540, 700]} becomes a down on
// frame 10 and an up on frame 11 at the same point.
void AddTaps(hop::Json& input, const std::vector<Tap>& taps) {
    hop::Json& events = input["events"];
    if (!events.is_array()) events = hop::Json::array();
    for (const auto& [frame, at] : taps) {
        events.push_back({{"frame", frame}, {"type", "down"}, {"x", at[0]}, {"y", at[1]}});
        events.push_back({{"frame", frame + 1}, {"type", "up"}, {"x", at[0]}, {"y", at[1]}});
    }
}

// Inside single quotes the shell treats just the quote itself as special, so that one is written
// by closing the string, adding an escaped quote and opening it again: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

GameRun RunGame(const GameArgs& args) {
    TempDir dir;
    std::string cmd = ShellQuoted(HOPLINE_BINARY) + " --headless";
    if (args.level) cmd += " --level " + std::to_string(*args.level);
    if (args.frames) cmd += " --frames " + std::to_string(*args.frames);
    if (args.seed) cmd += " --seed " + std::to_string(*args.seed);
    cmd += " --assets " + ShellQuoted(args.assets);
    // A store named by the caller lies outside the run's folder and outlives it, so a later run
    // can start from what this one saved.
    const std::string store = args.save.empty() ? dir.File("store") : args.save;
    if (!args.storeText.empty()) std::ofstream(store) << args.storeText;
    cmd += " --save " + ShellQuoted(store);
    if (!args.input.is_null() || !args.taps.empty()) {
        // A script given as JSON wins over a script file. The choice is copied, so adding taps
        // changes neither the arguments nor the file, and the merged script is written to the
        // run's own folder.
        hop::Json input = !args.input.is_null()    ? args.input
                          : args.inputFile.empty() ? hop::Json{{"events", hop::Json::array()}}
                                                   : ReadJson(args.inputFile);
        AddTaps(input, args.taps);
        dir.Write("input.json", input.dump());
        cmd += " --input " + ShellQuoted(dir.File("input.json"));
    } else if (!args.inputFile.empty()) {
        cmd += " --input " + ShellQuoted(args.inputFile);
    }
    if (args.trace) cmd += " --trace " + ShellQuoted(dir.File("trace"));
    if (args.dump) cmd += " --dump-state " + ShellQuoted(dir.File("dump"));
    // The flags go in unquoted so that the shell splits them into words; a caller whose flag holds
    // a space or a quote has to quote it.
    if (!args.flags.empty()) cmd += " " + args.flags;
    cmd += " 2> " + ShellQuoted(dir.File("log"));

    GameRun run;
    const int status = std::system(cmd.c_str());
    // std::system gives a wait status, not an exit code: on Linux an exit with 3 arrives as 768
    // and is unpacked here.
    run.rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    hop::ReadTextFile(dir.File("log"), run.log);
    if (args.trace && hop::ReadTextFile(dir.File("trace"), run.traceText)) {
        std::istringstream lines(run.traceText);
        for (std::string line; std::getline(lines, line);) {
            hop::Json j;
            std::string err;
            // A line that is not valid JSON is left out of trace but stays in traceText.
            if (!hop::ParseJson(line, j, err)) continue;
            run.trace.push_back(
                {j["frame"].get<int>(), j["time"].get<double>(), j["event"].get<std::string>(), j["args"]});
        }
    }
    std::string text, err;
    // A dump that does not parse is set back to null, so the queries treat it like a run without
    // one.
    if (args.dump && hop::ReadTextFile(dir.File("dump"), text) && !hop::ParseJson(text, run.dump, err))
        run.dump = nullptr;
    return run;
}

std::vector<TraceEvent> GameRun::All(const std::string& event) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : trace)
        if (e.name == event) out.push_back(e);
    return out;
}

std::vector<int> GameRun::Frames(const std::string& event) const {
    std::vector<int> out;
    for (const TraceEvent& e : trace)
        if (e.name == event) out.push_back(e.frame);
    return out;
}

// rfind from position 0 can match at the very start and nowhere else, which makes it a prefix
// test; the comparison adds 1 or 0.
int GameRun::CountStartingWith(const std::string& prefix) const {
    int n = 0;
    for (const TraceEvent& e : trace) n += e.name.rfind(prefix, 0) == 0;
    return n;
}

// The arguments are compared as a whole, so [1] does not find a raise recorded with [1, 2].
int GameRun::FrameOf(const std::string& event, const hop::Json& args) const {
    for (const TraceEvent& e : trace)
        if (e.name == event && (args.is_null() || e.args == args)) return e.frame;
    return -1;
}

std::vector<std::string> GameRun::States() const {
    std::vector<std::string> out;
    for (const TraceEvent& e : All("Player.StateChanged")) out.push_back(e.args[0].get<std::string>());
    return out;
}

std::optional<TraceEvent> GameRun::State(const std::string& state) const {
    for (const TraceEvent& e : trace)
        if (e.name == "Player.StateChanged" && e.args[0] == state) return e;
    return std::nullopt;
}

std::vector<std::pair<std::string, float>> GameRun::Sounds() const {
    std::vector<std::pair<std::string, float>> out;
    for (const TraceEvent& e : trace)
        if (e.name == "Audio.Play") out.emplace_back(e.args[0].get<std::string>(), e.args[1].get<float>());
    return out;
}

// The pointer leads into dump, so it holds as long as this GameRun lives and its dump is not
// changed.
const hop::Json* GameRun::Button(const std::string& name) const {
    if (!dump.contains("buttons")) return nullptr;
    for (const hop::Json& b : dump["buttons"])
        if (b["name"] == name) return &b;
    return nullptr;
}

hop::Json GameRun::Centre(const std::string& name) const {
    const hop::Json* b = Button(name);
    if (!b) return nullptr;
    const hop::Json& r = (*b)["rect"];
    // A rect is read as left, top or bottom edge, width and height: [100, 200, 80, 40] has its
    // centre at [140, 220].
    return hop::Json::array({r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2});
}

hop::Json GameRun::TapPoint(const std::string& name) const {
    const hop::Json* b = Button(name);
    return b && !(*b)["blocked"].get<bool>() ? Centre(name) : hop::Json();
}

// The same marker covers a missing dump and a missing text, which keeps both apart from a text
// that is shown but empty.
std::string GameRun::Text(const std::string& name) const {
    if (!dump.contains("texts")) return "(not shown)";
    for (const hop::Json& t : dump["texts"])
        if (t["name"] == name) return t["text"].get<std::string>();
    return "(not shown)";
}

}  // namespace hoptest
