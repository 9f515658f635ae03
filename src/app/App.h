#pragma once
// Runs the game: window mode or headless, as the command line says.

#include "app/CommandLine.h"

namespace hop {

// Returns the process exit code.
int RunApp(const Options& options);

}  // namespace hop
