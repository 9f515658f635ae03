#pragma once
// The run's event trace: one JSON line per raise of a named callback list, with frame number and game
// time. Off unless a file was given; when off, raising an event pays one branch.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/Math.h"

namespace hop {

class Trace {
public:
    static bool Open(const std::string& path);
    static void Close();
    static bool Active() { return s_active; }
    // Writes {"frame":F,"time":T,"event":NAME,"args":ARGS}; argsJson is a JSON array text.
    static void Write(std::string_view event, std::string_view argsJson);

private:
    static inline bool s_active = false;
};

// Appends one value as JSON. Game types add their own overloads (found by argument-dependent lookup).
void TraceArg(std::string& out, int32_t v);
void TraceArg(std::string& out, int64_t v);
void TraceArg(std::string& out, uint32_t v);
void TraceArg(std::string& out, float v);
void TraceArg(std::string& out, double v);
void TraceArg(std::string& out, bool v);
void TraceArg(std::string& out, std::string_view v);
inline void TraceArg(std::string& out, const std::string& v) { TraceArg(out, std::string_view(v)); }
inline void TraceArg(std::string& out, const char* v) { TraceArg(out, std::string_view(v ? v : "")); }
void TraceArg(std::string& out, Vec2 v);
void TraceArg(std::string& out, Vec3 v);
template <class E>
requires std::is_enum_v<E>
void TraceArg(std::string& out, E v) { TraceArg(out, static_cast<int32_t>(v)); }
template <class T>
void TraceArg(std::string& out, T* p) {
    out += p ? "true" : "null";
}
// A callback payload is traced as present or absent.
template <class R, class... A>
void TraceArg(std::string& out, const std::function<R(A...)>& f) {
    out += f ? "true" : "null";
}

// Appends s as a JSON string literal (quoted, escaped).
void AppendJsonString(std::string& out, std::string_view s);

template <class... Args>
std::string TraceArgs(const Args&... args) {
    std::string out = "[";
    bool first = true;
    [[maybe_unused]] auto one = [&](const auto& a) {
        if (!first) out += ',';
        first = false;
        TraceArg(out, a);
    };
    (one(args), ...);
    out += ']';
    return out;
}

}  // namespace hop
