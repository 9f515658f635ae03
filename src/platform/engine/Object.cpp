#include "platform/engine/Object.h"

namespace hop {

// Slot 0 is never handed out; generation 1 there means "never alive".
Object::Object() {
    if (!s_free.empty()) {
        slot_ = s_free.back();
        s_free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(s_generations.size());
        s_generations.push_back(0);
    }
    gen_ = s_generations[slot_];
}

Object::~Object() {
    if (Alive()) Kill();
    s_free.push_back(slot_);
}

void Object::Kill() { ++s_generations[slot_]; }

}  // namespace hop
