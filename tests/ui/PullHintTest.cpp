// The pull hint of the real screens: it outlives the lobby until the player really pulls.
#include <gtest/gtest.h>

#include "controls/ControlPin.h"
#include "core/Hub.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "support/TestSupport.h"
#include "ui/PullHint.h"

using Root::Scripts::ControlPanelEvents;
using Root::Scripts::Hub;
using Root::Scripts::Control::ControlPin;
using Root::Scripts::UI::PullHint;

namespace {

TEST(PullHintTest, ShownFromTheLevelsStartUntilADragMovesThePin) {
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    hop::Resources::SetRoot(HOPLINE_ASSETS_DIR);
    hop::GameObject* screens = hop::Instantiate(hop::Resources::Load<hop::Template>("templates/ui/Screens"));
    ASSERT_TRUE(screens);
    PullHint* hint = screens->GetComponentInChildren<PullHint>();
    ASSERT_TRUE(hint);

    Hub::LevelLoaded.Raise(1);
    EXPECT_TRUE(hint->Shown());
    Hub::LevelStarted.Raise();  // the first touch starts the level and hides the lobby
    ControlPin::SetIsDrag(true);
    ControlPanelEvents::Drag.Raise({0, 40});  // a swipe upwards: the pin stays at rest
    EXPECT_TRUE(hint->Shown()) << "nothing was pulled yet";
    ControlPin::SetIsDrag(false);
    ControlPanelEvents::Drag.Raise({0, -40});
    EXPECT_TRUE(hint->Shown()) << "a drag with no pull in progress moves no pin";
    for (hop::Vec2 pull : {hop::Vec2{0, -40}, hop::Vec2{-30, 0}}) {
        Hub::Restart.Raise();
        ControlPin::SetIsDrag(true);
        ControlPanelEvents::Drag.Raise(pull);
        EXPECT_FALSE(hint->Shown()) << "a pull down or sideways";
        ControlPin::SetIsDrag(false);
    }

    Hub::Restart.Raise();
    EXPECT_TRUE(hint->Shown()) << "a new attempt shows it again";
    hop::Engine::Reset();
}

}  // namespace
