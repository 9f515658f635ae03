/*
 * Writes events to one process-wide file, a JSON object per line stamped with the frame number and
 * game time. Open and Close keep the file handle and the active flag in step, and Write does
 * nothing without a file. The value overloads append to a caller's string, building the argument
 * text that Write then inserts.
 */
#include "platform/engine/Trace.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "platform/engine/Time.h"

namespace hop {

namespace {
FILE* g_file = nullptr;
}

// Closes an earlier trace first. Mode "w" empties an existing file; on failure tracing stays off.
bool Trace::Open(const std::string& path) {
    Close();
    g_file = std::fopen(path.c_str(), "w");
    s_active = g_file != nullptr;
    return s_active;
}

void Trace::Close() {
    if (g_file) std::fclose(g_file);
    g_file = nullptr;
    s_active = false;
}

void Trace::Write(std::string_view event, std::string_view argsJson) {
    if (!g_file) return;
    std::string line;
    line.reserve(64 + event.size() + argsJson.size());
    char head[96];
    std::snprintf(head, sizeof head, "{\"frame\":%" PRId64 ",\"time\":%.3f,\"event\":", Time::FrameCount(),
                  static_cast<double>(Time::GameTime()));
    line += head;
    AppendJsonString(line, event);
    line += ",\"args\":";
    // Goes in verbatim, so it must already be valid JSON.
    line += argsJson;
    line += "}\n";
    std::fwrite(line.data(), 1, line.size(), g_file);
    // Flushed per line, so that lines already written survive a crash of the process.
    std::fflush(g_file);
}

void AppendJsonString(std::string& out, std::string_view s) {
    out += '"';
    // Unsigned, so bytes from 0x80 up, as in UTF-8 text, are not taken for control characters and
    // pass unchanged.
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void TraceArg(std::string& out, int32_t v) { out += std::to_string(v); }
void TraceArg(std::string& out, int64_t v) { out += std::to_string(v); }
void TraceArg(std::string& out, uint32_t v) { out += std::to_string(v); }
void TraceArg(std::string& out, double v) {
    // JSON has no NaN or infinity.
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char buf[32];
    // Six significant digits: 0.1f prints as 0.1, and 1234567 as 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    out += buf;
}
void TraceArg(std::string& out, float v) { TraceArg(out, static_cast<double>(v)); }
void TraceArg(std::string& out, bool v) { out += v ? "true" : "false"; }
void TraceArg(std::string& out, std::string_view v) { AppendJsonString(out, v); }
void TraceArg(std::string& out, Vec2 v) {
    out += '[';
    TraceArg(out, v.x);
    out += ',';
    TraceArg(out, v.y);
    out += ']';
}
void TraceArg(std::string& out, Vec3 v) {
    out += '[';
    TraceArg(out, v.x);
    out += ',';
    TraceArg(out, v.y);
    out += ',';
    TraceArg(out, v.z);
    out += ']';
}

}  // namespace hop
