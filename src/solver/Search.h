#pragma once
// Breadth-first search for the winning line of a level with the fewest launches.
//
// A state is a rest of the ball on a trampoline, keyed by the trampoline and the rest's x rounded to
// `keyCell` units. From each state every pull of a grid is tried; a pull that brings the ball to rest
// on another trampoline under a new key makes a new state one launch deeper (one landing back on its
// own trampoline spent a launch for nothing). Where several pulls reach a key, the one with the most
// grid neighbours that reach it too stands for it, so lines keep clear of knife edges. Pulls run in
// worker processes: a process forked at the state is a copy-on-write snapshot of the whole game, so a
// pull never replays the level from its start. Only the state itself is reached by replaying its line
// once, in the process that then forks its pulls.

#include <cstdint>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "solver/Play.h"

namespace hop::solve {

struct Grid {
    int minMoves = 3, maxMoves = 16;
    int sideSteps = 8;  // dx from -maxDx to maxDx in 2 * sideSteps + 1 values, closer near 0
    float maxDx = 40;   // with dy -30 a move is at most 50 px, the drag's limit
    float dy = -30;
    std::vector<int> waits{0};  // frames waited at the state before the press (timing movers)
    int Size() const { return (maxMoves - minMoves + 1) * (2 * sideSteps + 1) * static_cast<int>(waits.size()); }
    Pull At(int index) const;
    // Indices of the grid pulls beside this one (one more or less move or side step, the same wait).
    std::vector<int> Neighbours(int index) const;
};

struct SearchOptions {
    Options game;  // how the game is started (level, assets, store file, seed)
    Grid grid;
    int jobs = 4;  // worker processes
    double budgetSeconds = 600;
    float keyCell = 1.0f;
    int maxLaunches = 8;
    int robust = 5;  // a win or a new rest counts when at least this many grid pulls reach it
    bool verbose = false;
};

// One step of the found line, with how many grid pulls from its state reach the same next state
// (or win, on the last step) and how many of the chosen pull's neighbours do.
struct Step {
    Pull pull;
    int64_t restFrame = 0;  // the frame at which the ball lay still afterwards (the win: Complete)
    float x = 0, y = 0;
    int trampoline = -1;
    int good = 0, tried = 0;
    int goodNeighbours = 0, neighbours = 0;
};

struct SearchReport {
    bool won = false;
    std::vector<Step> line;  // the winning line, or the best attempt (the highest rest reached)
    int64_t frames = 0;      // frames for a replay to see the level complete (plus a margin)
    int states = 0, pullsTried = 0;
    double seconds = 0;
    int64_t framesSimulated = 0;
    double workerSeconds = 0;     // summed over the workers' pulls
    double forkMs = 0;            // mean time from fork to the worker running its pull
    double replayMsPerFrame = 0;  // replaying a line from the level's start, per frame
    bool timedOut = false;
    std::string error;
};

SearchReport Search(const SearchOptions& options);

}  // namespace hop::solve
