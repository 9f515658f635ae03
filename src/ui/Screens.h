#pragma once
// The four screens. The result screens show only their title for now: their canvases come and go with
// the screen switches, nothing more.

#include "ui/BaseScreen.h"
#include "ui/Logo.h"

namespace Root::Scripts::UI {

class LobbyScreen final : public BaseScreen {
    HOP_COMPONENT(LobbyScreen)
public:
    void Init() override;
    void Fields(hop::FieldVisitor& v) override;

    hop::Ref<Logo> logo;
};

class InGameScreen final : public BaseScreen {
    HOP_COMPONENT(InGameScreen)
};

class LevelCompleteScreen final : public BaseScreen {
    HOP_COMPONENT(LevelCompleteScreen)
};

class LevelFailedScreen final : public BaseScreen {
    HOP_COMPONENT(LevelFailedScreen)
};

}  // namespace Root::Scripts::UI
