#pragma once
// Runs the game: window mode or headless, as the command line says.

#include "app/CommandLine.h"
#include "app/InputScript.h"

namespace hop {

// How a run ends. TearDown: the scene destroyed and the services stopped; the caller goes on (and the
// static destructors run when main returns). ExitProcess, for a program's main: a headless run writes
// its files, stops the services and ends the process there with its exit code, leaving the scene's
// objects, the caches and the heap to the kernel, which frees them anyway. Sanitizer builds tear down
// (the leak check wants a clean end), and so does the browser build.
enum class RunEnd { TearDown, ExitProcess };

// Returns the process exit code.
int RunApp(const Options& options, RunEnd end = RunEnd::TearDown);

// RunApp in three parts, for a driver that runs the headless frames itself (hopline-solve): the set-up
// (0, or the exit code of a failure), one headless frame (the input script's events of the frame, then
// a fixed 1/60 s frame), and the end (state dump, engine reset; returns the exit code).
int StartGame(const Options& options);
void HeadlessFrame();
int EndGame(const Options& options, int rc);
// True once SIGINT, SIGTERM or SIGHUP has asked the run to end (it then ends as a closed window does).
bool StopRequested();
// The input script HeadlessFrame feeds from; a driver may append events to it as it goes.
InputScript& GameInput();

}  // namespace hop
