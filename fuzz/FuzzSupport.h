#pragma once
// Shared set-up of the fuzz targets: quiet logging, the real assets, and a scratch file per process
// (the readers under test take file names, as the game gives them).

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace fuzz {

inline std::string ScratchDir() {
    static const std::string dir = [] {
        std::string d = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/hopline-fuzz-") +
                        std::to_string(getpid());
        std::string cmd = "mkdir -p '" + d + "'";
        if (std::system(cmd.c_str()) != 0) std::abort();
        return d;
    }();
    return dir;
}

// Writes the input to a scratch file with the given name and returns its path.
inline std::string WriteInput(const uint8_t* data, size_t size, const std::string& name) {
    std::string file = ScratchDir() + "/" + name;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return file;
}

inline void QuietStart() {
    // A sink rather than the switch: the game's start-up turns logging back on.
    hop::Log::SetSink([](hop::LogLevel, std::string_view) {});
    hop::Resources::SetRoot(HOPLINE_ASSETS_DIR);
}

}  // namespace fuzz
