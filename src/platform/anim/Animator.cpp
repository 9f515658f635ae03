/*
 * Runs each layer as its own state machine. Rebuild gives every layer a Run, its live position,
 * kept apart from the authored settings in layers; OnFrame advances each Run by the scaled delta.
 * Step asks Ready whether a transition may start, and Ready reads the triggers and bools that
 * callers set. Those are shared by all layers, so a trigger goes to the first layer, in index
 * order, whose transition takes it.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <array>

#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace hop {

HOP_REGISTER_COMPONENT(Animator);

void Animator::Transition::Fields(FieldVisitor& v) {
    v("from", from);
    v("to", to);
    v("duration", duration);
    v("trigger", trigger);
    v("boolParam", boolParam);
    v("boolValue", boolValue);
}

void Animator::Layer::Fields(FieldVisitor& v) {
    v("name", name);
    v("weight", weight);
    v("defaultState", defaultState);
    v("states", states);
    v("transitions", transitions);
}

// An empty name hashes to 0, the same value an empty AnimatorStateInfo carries. "123456789" gives
// 0xCBF43926, returned as -873187034.
int32_t Animator::StringToHash(std::string_view name) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : name) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    return static_cast<int32_t>(crc ^ 0xFFFFFFFFu);
}

int Animator::StateIndex(const Layer& l, std::string_view name) const {
    for (size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i] == name) return static_cast<int>(i);
    return -1;
}

void Animator::Rebuild() {
    runs_.assign(layers.size(), Run{});
    for (size_t i = 0; i < layers.size(); ++i) {
        const Layer& l = layers[i];
        int start = l.defaultState.empty() ? 0 : StateIndex(l, l.defaultState);
        // An unknown default falls back to the first state; a layer with no states gets -1, which
        // Step skips.
        if (start < 0 || l.states.empty()) start = l.states.empty() ? -1 : 0;
        runs_[i].current = start;
    }
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers[static_cast<size_t>(layer)].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer >= 0 && layer < LayerCount()) layers[static_cast<size_t>(layer)].weight = weight;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    if (layer < 0 || static_cast<size_t>(layer) >= runs_.size()) return {};
    const Run& r = runs_[static_cast<size_t>(layer)];
    if (r.current < 0) return {};
    return {StringToHash(layers[static_cast<size_t>(layer)].states[static_cast<size_t>(r.current)]), r.stateTime};
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && static_cast<size_t>(layer) < runs_.size() && runs_[static_cast<size_t>(layer)].next >= 0;
}

void Animator::SetTrigger(std::string_view name) {
    // A trigger is pending or not, without a count: setting it twice before it is taken starts one
    // transition.
    if (std::find(triggers_.begin(), triggers_.end(), name) == triggers_.end()) triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) { std::erase(triggers_, name); }

void Animator::SetBool(std::string_view name, bool value) { bools_[std::string(name)] = value; }

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(std::string(name));
    return it != bools_.end() && it->second;
}

void Animator::Play(std::string_view state, int layer) {
    if (layer < 0 || static_cast<size_t>(layer) >= runs_.size()) return;
    const int i = StateIndex(layers[static_cast<size_t>(layer)], state);
    if (i < 0) return;
    runs_[static_cast<size_t>(layer)] = Run{i, -1, 0, 0, 0};
}

// Tests and consumes in one go, so call it only for a transition that will then be taken. When a
// trigger is named, boolParam is not looked at; with neither, the transition does not start.
bool Animator::Ready(const Transition& t) {
    if (!t.trigger.empty()) {
        auto it = std::find(triggers_.begin(), triggers_.end(), t.trigger);
        if (it == triggers_.end()) return false;
        triggers_.erase(it);
        return true;
    }
    if (!t.boolParam.empty()) return GetBool(t.boolParam) == t.boolValue;
    return false;
}

void Animator::Step(size_t li, float dt) {
    Run& r = runs_[li];
    const Layer& l = layers[li];
    if (r.current < 0) return;
    r.stateTime += dt;
    if (r.next >= 0) {
        r.transitionTime += dt;
        if (r.transitionTime >= r.transitionDuration) {
            // Time past the end counts toward the new state: a 0.1 s transition that reaches 0.12
            // s starts it at 0.02 s.
            r = Run{r.next, -1, r.transitionTime - r.transitionDuration, 0, 0};
        }
        // No other transition is looked for during one; a trigger set meanwhile stays pending.
        return;
    }
    const std::string& here = l.states[static_cast<size_t>(r.current)];
    for (const Transition& t : l.transitions) {
        if (!t.from.empty() && t.from != here) continue;
        const int to = StateIndex(l, t.to);
        // The target is checked first, so that a transition to an unknown state does not use up
        // the trigger.
        if (to < 0 || !Ready(t)) continue;
        if (t.duration > 0) {
            r.next = to;
            r.transitionTime = 0;
            r.transitionDuration = t.duration;
        } else {
            r = Run{to, -1, 0, 0, 0};
        }
        // At most one transition starts per step, and the first ready one in list order wins.
        return;
    }
}

void Animator::OnFrame() {
    if (runs_.size() != layers.size()) Rebuild();
    const float dt = Time::DeltaTime();
    for (size_t i = 0; i < runs_.size(); ++i) Step(i, dt);
}

}  // namespace hop
