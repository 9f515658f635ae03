#include "app/InputScript.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Json.h"
#include "platform/engine/Log.h"

namespace hop {

bool InputScript::Load(const std::string& file, std::string& error) {
    events_.clear();
    next_ = 0;
    Json j;
    if (!LoadJsonFile(file, j, error)) return false;
    auto list = j.is_object() ? j.find("events") : j.end();
    if (!j.is_object() || list == j.end() || !list->is_array()) {
        error = file + ": /events: expected a list of pointer events";
        return false;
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
        events_.push_back({frame->get<int64_t>(), PointerEvent{t, {xy[0], xy[1]}}, i});
    }
    std::stable_sort(events_.begin(), events_.end(),
                     [](const Scripted& a, const Scripted& b) { return a.frame < b.frame; });
    return true;
}

void InputScript::Append(int64_t frame, const PointerEvent& event) {
    if (!events_.empty() && frame < events_.back().frame) frame = events_.back().frame;
    events_.push_back({frame, event, events_.size()});
}

void InputScript::Feed(int64_t frame) {
    while (next_ < events_.size() && events_[next_].frame <= frame) {
        const Scripted& s = events_[next_++];
        bool held = Input::PointerHeld();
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

}  // namespace hop
