#pragma once
// The rope trampoline of the levels; the ball looks for this component on what it lands in.

#include "controls/GenericTrampoline.h"

namespace Root::Scripts::Control {

class TrampolineDefault final : public GenericTrampoline {
public:
    HOP_COMPONENT(TrampolineDefault)
};

}  // namespace Root::Scripts::Control
