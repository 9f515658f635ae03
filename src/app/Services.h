#pragma once
// The network-facing services as the command line sets them up: web requests, the connectivity
// probe's address, the ad provider.

#include "app/CommandLine.h"

namespace hop {

// Before the first scene loads. Returns false (with error set) when a service cannot start.
bool StartServices(const Options& options, std::string& error);
// After the last frame.
void StopServices();

}  // namespace hop
