/*
 * Plays pointer events from a JSON script into the engine, and writes the same format from a live
 * run. Load checks the document and sorts its events by frame; Feed then passes over them once
 * with a cursor that only Load sets back. The recorder gathers durations and events in memory, and
 * touches the disk only in Write. The seed and frame times it writes are the ones Load reads back.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/engine/Json.h"
#include "platform/engine/Log.h"

namespace hop {

// Clears the earlier script first, then stops at the first fault. On false, whatever was read
// before the fault stays in the members, so the script is usable only after true.
bool InputScript::Load(const std::string& file, std::string& error) {
    events_.clear();
    next_ = 0;
    frameTimes_.clear();
    seed_.reset();
    Json j;
    if (!LoadJsonFile(file, j, error)) return false;
    auto list = j.is_object() ? j.find("events") : j.end();
    if (!j.is_object() || list == j.end() || !list->is_array()) {
        error = file + ": /events: expected a list of pointer events";
        return false;
    }
    if (auto times = j.find("frameTimes"); times != j.end()) {
        if (!times->is_array()) {
            error = file + ": /frameTimes: expected a list of frame durations in seconds";
            return false;
        }
        frameTimes_.reserve(times->size());
        for (size_t i = 0; i < times->size(); ++i) {
            const Json& t = (*times)[i];
            double d = t.is_number() ? t.get<double>() : -1;
            // A value that is not a number arrives here as -1 and fails like any negative one. The
            // test is written as a negated range so that NaN, for which both comparisons are
            // false, is rejected too.
            if (!(d >= 0 && d <= 3600)) {
                error = file + ": /frameTimes/" + std::to_string(i) + ": expected a duration of 0 to 3600 seconds";
                return false;
            }
            frameTimes_.push_back(static_cast<float>(d));
        }
    }
    if (auto seed = j.find("seed"); seed != j.end()) {
        // Signed and unsigned spellings are both accepted: -1 and 4294967295 give the same seed.
        // The unsigned test catches huge values such as 18446744073709551615, which read as
        // int64_t is -1 and would pass the first test.
        if (!seed->is_number_integer() || seed->get<int64_t>() < INT32_MIN ||
            (seed->is_number_unsigned() ? seed->get<uint64_t>() > UINT32_MAX : false)) {
            error = file + ": /seed: expected a 32-bit whole number";
            return false;
        }
        seed_ = static_cast<uint32_t>(seed->get<int64_t>());
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        std::string at = file + ": /events/" + std::to_string(i);
        if (!e.is_object()) {
            error = at + ": expected an object {\"frame\", \"type\", \"x\", \"y\"}";
            return false;
        }
        auto frame = e.find("frame");
        if (frame == e.end() || !frame->is_number_integer() || frame->get<int64_t>() < 1) {
            error = at + "/frame: expected a frame number >= 1";
            return false;
        }
        auto type = e.find("type");
        PointerType t;
        std::string ts = type != e.end() && type->is_string() ? type->get<std::string>() : "";
        if (ts == "down") t = PointerType::Down;
        else if (ts == "move") t = PointerType::Move;
        else if (ts == "up") t = PointerType::Up;
        else {
            error = at + "/type: expected \"down\", \"move\" or \"up\"";
            return false;
        }
        float xy[2];
        const char* names[2] = {"x", "y"};
        for (int k = 0; k < 2; ++k) {
            auto v = e.find(names[k]);
            // Finite and within the float range: a larger value would become infinity in the cast.
            if (v == e.end() || !v->is_number() || !std::isfinite(v->get<double>()) ||
                std::fabs(v->get<double>()) > std::numeric_limits<float>::max()) {
                error = at + "/" + names[k] + ": expected a number of reference pixels";
                return false;
            }
            xy[k] = v->get<float>();
        }
        // The position in the file is kept because the sort below may move the event, and Feed's
        // warnings name it by that position.
        events_.push_back({frame->get<int64_t>(), PointerEvent{t, {xy[0], xy[1]}}, i});
    }
    // The sort must be stable: a down and an up on the same frame have to stay in file order.
    // Swapped, the up would be ignored and the pointer would stay pressed.
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Scripted& a, const Scripted& b) { return a.frame < b.frame; });
    return true;
}

// An earlier frame is raised to that of the last event, which keeps the list sorted as Feed needs:
// after an event at frame 60, one given for 55 is stored at 60.
void InputScript::Append(int64_t frame, const PointerEvent& event) {
    if (!events_.empty() && frame < events_.back().frame) frame = events_.back().frame;
    events_.push_back({frame, event, events_.size()});
}

void InputScript::Feed(int64_t frame) {
    // Takes events up to and including this frame, so those of a frame that was never fed are
    // delivered late instead of blocking the rest.
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Scripted& s = events_[next_++];
        bool held = Input::PointerHeld();
        // A press needs a free pointer, a move or release a held one. The cursor has already moved
        // on, so an ignored event is not tried again.
        bool fits = s.event.type == PointerType::Down ? !held : held;
        if (!fits) {
            Log::Warning("input: event " + std::to_string(s.index) + " at frame " + std::to_string(s.frame) +
                         (s.event.type == PointerType::Down ? " ignored: the pointer is already pressed"
                                                            : " ignored: the pointer is not pressed"));
            continue;
        }
        Input::Push(s.event);
    }
}

// Must be called once per frame, in order from frame 1: a duration is stored by position alone,
// and the third call's dt is what FrameTime(3) returns on replay.
void InputRecorder::Frame(int64_t frame, float dt, const std::vector<PointerEvent>& events) {
    frameTimes_.push_back(dt);
    for (const PointerEvent& e : events) events_.emplace_back(frame, e);
}

bool InputRecorder::Write(const std::string& file, std::string& error) const {
    // Floats go through double exactly and are written with enough digits to read back the same.
    Json j;
    j["seed"] = seed_;
    Json times = Json::array();
    for (float t : frameTimes_) times.push_back(static_cast<double>(t));
    j["frameTimes"] = std::move(times);
    Json list = Json::array();
    for (const auto& [frame, e] : events_) {
        const char* type = e.type == PointerType::Down ? "down" : e.type == PointerType::Move ? "move" : "up";
        list.push_back({{"frame", frame},
                        {"type", type},
                        {"x", static_cast<double>(e.position.x)},
                        {"y", static_cast<double>(e.position.y)}});
    }
    j["events"] = std::move(list);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        error = file + ": " + std::strerror(errno);
        return false;
    }
    std::string text = j.dump() + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts because buffered data may fail to reach the disk only at that point.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = file + ": " + std::strerror(errno);
    return ok;
}

}  // namespace hop
