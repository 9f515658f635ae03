#pragma once
// The hint under the start trampoline ("Pull down and let go"): shown when a level is built or
// restarted and kept until the player really pulls (a drag that moves the pin while a pull is in
// progress).
// It is not part of the lobby, which the first touch hides even when it is a swipe that starts nothing.

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace Root::Scripts::UI {

class PullHint final : public hop::Component {
public:
    HOP_COMPONENT(PullHint)
    hop::Ref<hop::GameObject> root;  // what is shown and hidden

    bool Shown() const;

    void Fields(hop::FieldVisitor& v) override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void OnLevelLoaded(int32_t);
    void OnRestart();
    void OnDrag(hop::Vec2 delta);
    void SetShown(bool shown);
};

}  // namespace Root::Scripts::UI
