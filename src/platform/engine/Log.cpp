/*
 * Filters, cleans and delivers log lines. Write drops everything while the switch is off, makes a
 * cleaned copy only of messages that need one, then hands the text to the installed sink or, with
 * none, prints it to stderr. The switch and the sink are process-wide state shared by all callers.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <string>

namespace hop {

namespace {
bool g_enabled = true;
Log::Sink& SinkRef() {
    // Built on first use, so static initialisers in other source files can already log or install
    // a sink.
    static Log::Sink sink;
    return sink;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

namespace {
// One line each: control characters from data (a level's strings, a file's text) are escaped, so
// no text can start a forged line, and very long lines are cut.
constexpr size_t kMaxLineBytes = 2000;

bool NeedsCleaning(std::string_view m) {
    if (m.size() > kMaxLineBytes) return true;
    for (unsigned char c : m)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

std::string Cleaned(std::string_view m) {
    std::string out;
    size_t keep = m.size();
    if (keep > kMaxLineBytes) {
        // The limit counts input bytes, before escaping. m[keep] is the first byte dropped: a
        // three-byte character starting at 1999 moves the cut back from 2000 to 1999.
        keep = kMaxLineBytes;
        while (keep > 0 && (static_cast<unsigned char>(m[keep]) & 0xC0) == 0x80) --keep;  // whole UTF-8 characters
    }
    static const char* hex = "0123456789abcdef";
    for (size_t i = 0; i < keep; ++i) {
        unsigned char c = static_cast<unsigned char>(m[i]);
        if (c == '\n') out += "\\n";
        else if (c == '\t') out += "\\t";
        else if (c == '\r') out += "\\r";
        else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    if (keep < m.size()) out += " ... (" + std::to_string(m.size() - keep) + " more bytes)";
    return out;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (!g_enabled) return;
    // Declared outside the if because message may view it until the sink or fprintf is done.
    std::string cleaned;
    if (NeedsCleaning(message)) {
        cleaned = Cleaned(message);
        message = cleaned;
    }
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
