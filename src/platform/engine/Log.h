#pragma once
// Engine log with an on/off switch and three levels. Lines go to stderr unless a sink is installed.

#include <functional>
#include <string>
#include <string_view>

namespace hop {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // Engine logging as a whole; when off nothing is written at any level.
    static void SetEnabled(bool enabled);
    static bool Enabled();

    // Replaces the output (tests capture lines); an empty sink restores stderr. Returns the previous one.
    static Sink SetSink(Sink sink);
    static const char* LevelName(LogLevel level);
};

}  // namespace hop
