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
};

State& S() {
    static State s;
    return s;
}

}  // namespace

bool AppEvents::IsInitialized() { return S().initialized; }

void AppEvents::Init(void (*onInitialized)()) {
    S().initialized = !S().initFails;
    if (onInitialized) onInitialized();
}

void AppEvents::ActivateApp() { ++S().activations; }
int AppEvents::Activations() { return S().activations; }

std::string AppEvents::EventJson(int64_t seq, double time, const std::string& name, const AppEventParams* params) {
    std::string out;
    out.reserve(96);
    char head[64];
    std::snprintf(head, sizeof head, "{\"seq\":%" PRId64 ",\"time\":%.3f,\"name\":", seq, time);
    out += head;
    AppendJsonString(out, name);
    out += ",\"params\":{";
    if (params) {
        bool first = true;
        for (const auto& [key, value] : *params) {
            if (!first) out += ',';
            first = false;
            AppendJsonString(out, key);
            out += ':';
            AppendJsonString(out, value);
        }
    }
    out += "}}";
    return out;
}

void AppEvents::LogAppEvent(const std::string& name, const AppEventParams* params) {
    State& s = S();
    if (!s.file && !EventUploader::Active()) return;
    const std::string json = EventJson(++s.seq, Time::GameTimeD(), name, params);
    if (s.file) {
        std::fputs(json.c_str(), s.file);
        std::fputc('\n', s.file);
        std::fflush(s.file);
    }
    EventUploader::Enqueue(json);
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
    return true;
}

void AppEvents::Close() {
    State& s = S();
    if (s.file) std::fclose(s.file);
    s = State{};
}

}  // namespace hop
