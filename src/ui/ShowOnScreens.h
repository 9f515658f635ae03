#pragma once
// Switches a canvas on while one of the listed screens is shown and off on the others (the HUD's
// counters show on the lobby, in-game and level-complete screens). Only the canvas is switched, so the
// components below it keep running and hearing events while it is hidden.

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/ui/Canvas.h"
#include "ui/ScreenType.h"

namespace Root::Scripts::UI {

class ShowOnScreens final : public hop::Component {
public:
    HOP_COMPONENT(ShowOnScreens)
    hop::Ref<hop::Canvas> canvas;
    std::vector<ScreenType> screens;

    void OnScreenShown(ScreenType shown);

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace Root::Scripts::UI
