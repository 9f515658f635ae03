#pragma once
// Animator: a small animation state machine. Each layer has a weight, named states and transitions
// between them, taken when a trigger is set or a bool parameter has a given value; a transition with
// a duration takes that long (scaled game time), during which the layer still reports its source state
// as current. Stepped once per frame. Drawing the animation itself is left to the renderer.
//
//   {"type": "Animator", "layers": [{"name": "Base", "weight": 1, "states": ["Idle", "Jump"],
//     "transitions": [{"from": "Idle", "to": "Jump", "duration": 0.1, "trigger": "Jump"},
//                     {"from": "Jump", "to": "Idle", "duration": 0.2, "boolParam": "Grounded"}]}]}

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Fields.h"

namespace hop {

struct AnimatorStateInfo {
    int32_t shortNameHash = 0;
    // Seconds spent in the state so far.
    float time = 0;
};

class Animator : public Component {
public:
    HOP_COMPONENT(Animator)
    struct Transition {
        std::string from;  // "" leaves any state
        std::string to;
        float duration = 0;
        std::string trigger;    // consumed when the transition is taken
        std::string boolParam;  // or: taken while this bool equals boolValue
        bool boolValue = true;
        void Fields(FieldVisitor& v);
    };
    struct Layer {
        std::string name;
        float weight = 1;
        std::string defaultState;  // "" is the first state
        std::vector<std::string> states;
        std::vector<Transition> transitions;
        void Fields(FieldVisitor& v);
    };

    std::vector<Layer> layers;
    void Fields(FieldVisitor& v) override { v("layers", layers); }

    // The hash of a state's short name (CRC-32 of its UTF-8 text).
    static int32_t StringToHash(std::string_view name);

    int LayerCount() const { return static_cast<int>(layers.size()); }
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);
    // An empty info (hash 0) for a layer out of range.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    // Jumps to a state now, ending any transition; an unknown name does nothing.
    void Play(std::string_view state, int layer = 0);

    void OnCreated() override { Rebuild(); }
    void OnFrame() override;

    // Call after changing the layers' settings in code.
    void Rebuild();

private:
    struct Run {
        int current = -1;
        int next = -1;
        float stateTime = 0;
        float transitionTime = 0;
        float transitionDuration = 0;
    };
    int StateIndex(const Layer& l, std::string_view name) const;
    bool Ready(const Transition& t);
    void Step(size_t layer, float dt);

    std::vector<Run> runs_;
    std::vector<std::string> triggers_;
    std::unordered_map<std::string, bool> bools_;
};

}  // namespace hop
