/*
 * Turns named events into JSON and hands each one to up to two places: a local file and the
 * EventUploader queue. All state sits in one function-local static, so every call works on the
 * same file, counter and line buffer. LogAppEvent builds the object once through AppendEventJson
 * and sends the same text both ways. OpenFile or EventUploader::Start has to come first, since an
 * event logged with neither is dropped.
 */
#include "platform/analytics/AppEvents.h"

#include <cinttypes>
#include <cstdio>

#include "platform/analytics/EventUploader.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"

namespace hop {

namespace {

struct State {
    bool initialized = false;
    bool initFails = false;
    int activations = 0;
    int64_t seq = 0;
    FILE* file = nullptr;
    std::string line;  // the event being written, kept with its room
};

// The events file's stdio buffer, given to it so that its first write does not allocate one.
char g_fileBuffer[4096];

State& S() {
    static State s;
    return s;
}

}  // namespace

bool AppEvents::IsInitialized() { return S().initialized; }

void AppEvents::Init(void (*onInitialized)()) {
    // The collector's state is made here, before play, rather than at the first event.
    (void)EventUploader::Active();
    S().initialized = !S().initFails;
    // Runs even when initialisation failed, so the callback has to ask IsInitialized for the
    // outcome.
    if (onInitialized) onInitialized();
}

void AppEvents::ActivateApp() { ++S().activations; }
int AppEvents::Activations() { return S().activations; }

void AppEvents::AppendEventJson(std::string& out, int64_t seq, double time, std::string_view name,
                                std::span<const AppEventParam> params) {
    char head[64];
    std::snprintf(head, sizeof head, "{\"seq\":%" PRId64 ",\"time\":%.3f,\"name\":", seq, time);
    out += head;
    AppendJsonString(out, name);
    out += ",\"params\":{";
    bool first = true;
    for (const auto& [key, value] : params) {
        if (!first) out += ',';
        first = false;
        AppendJsonString(out, key);
        out += ':';
        AppendJsonString(out, value);
    }
    out += "}}";
}

// A null params gives an empty object, "params":{}.
std::string AppEvents::EventJson(int64_t seq, double time, std::string_view name, const AppEventParams* params) {
    std::string out;
    out.reserve(96);
    AppendEventJson(out, seq, time, name,
                    params ? std::span<const AppEventParam>(*params) : std::span<const AppEventParam>());
    return out;
}

void AppEvents::LogAppEvent(std::string_view name, std::span<const AppEventParam> params) {
    State& s = S();
    // Returns before seq is touched, so events logged with no destination leave no gap in the
    // numbering.
    if (!s.file && !EventUploader::Active()) return;
    s.line.clear();
    AppendEventJson(s.line, ++s.seq, Time::GameTimeD(), name, params);
    if (s.file) {
        s.line += '\n';
        std::fwrite(s.line.data(), 1, s.line.size(), s.file);
        std::fflush(s.file);
        // The newline belongs to the file only: the uploader wraps the bare object in a line of
        // its own.
        s.line.pop_back();
    }
    EventUploader::Enqueue(s.line);
}

void AppEvents::SetInitFails(bool fails) { S().initFails = fails; }

bool AppEvents::OpenFile(const std::string& file, std::string& error) {
    State& s = S();
    if (s.file) std::fclose(s.file);
    s.file = std::fopen(file.c_str(), "w");
    if (!s.file) {
        error = "cannot write the events file " + file;
        return false;
    }
    // setvbuf has to come before any other operation on the stream.
    std::setvbuf(s.file, g_fileBuffer, _IOFBF, sizeof g_fileBuffer);
    s.line.reserve(1024);
    return true;
}

void AppEvents::Close() {
    State& s = S();
    if (s.file) std::fclose(s.file);
    s = State{};
}

}  // namespace hop
