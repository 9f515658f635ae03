#include "platform/engine/Log.h"

#include <cstdio>

namespace hop {

namespace {
bool g_enabled = true;
Log::Sink& SinkRef() {
    static Log::Sink sink;
    return sink;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
    if (!g_enabled) return;
    if (auto& sink = SinkRef()) {
        sink(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

void Log::SetEnabled(bool enabled) { g_enabled = enabled; }
bool Log::Enabled() { return g_enabled; }

Log::Sink Log::SetSink(Sink sink) {
    Sink old = std::move(SinkRef());
    SinkRef() = std::move(sink);
    return old;
}

}  // namespace hop
