#pragma once
// The lobby and in-game screens (the result screens: LevelCompleteScreen.h, LevelFailedScreen.h).

#include "ui/BaseScreen.h"
#include "ui/LevelCompleteScreen.h"
#include "ui/LevelFailedScreen.h"
#include "ui/Logo.h"

namespace Root::Scripts::UI {

class LobbyScreen final : public BaseScreen {
public:
    HOP_COMPONENT(LobbyScreen)
    void Init() override;
    void Fields(hop::FieldVisitor& v) override;

    hop::Ref<Logo> logo;
};

class InGameScreen final : public BaseScreen {
public:
    HOP_COMPONENT(InGameScreen)
};

}  // namespace Root::Scripts::UI
