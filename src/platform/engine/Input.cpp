#include "platform/engine/Input.h"

namespace hop {

namespace {
std::vector<PointerEvent>& Queue() {
    static std::vector<PointerEvent> q = [] {
        std::vector<PointerEvent> v;
        v.reserve(64);
        return v;
    }();
    return q;
}
}  // namespace

void Input::Push(const PointerEvent& e) {
    // A move or release without a press, or a second press while held, is not a gesture.
    if (e.type == PointerType::Down && s_held) return;
    if (e.type != PointerType::Down && !s_held) return;
    s_held = e.type != PointerType::Up;
    s_position = e.position;
    Queue().push_back(e);
}

const std::vector<PointerEvent>& Input::Events() { return Queue(); }
void Input::ClearEvents() { Queue().clear(); }

}  // namespace hop
