#pragma once
// The lobby's logo: shown on the first lobby of an app run, hidden on every later one.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"

namespace Root::Scripts::UI {

class Logo final : public hop::Component {
public:
    HOP_COMPONENT(Logo)
    void TryToShow();
    void Show();
    void Hide();

    void Fields(hop::FieldVisitor& v) override;

    hop::Ref<hop::GameObject> root;

private:
    // Memory only: levels load inside the one running scene, so it lasts the app run.
    bool _alreadyShowingInThisSession = false;
};

}  // namespace Root::Scripts::UI
