// Any pull within the control pin's limits keeps the ball on its rope: drags from full left to full
// right and from level to the floor, each held for 2 s, on every trampoline template, level and
// tilted, with the ball lying at the rope's middle or off it when the pull begins.
#include <algorithm>
#include <filesystem>
#include <iterator>

#include "../ball/BallScene.h"
#include "controls/ControlPin.h"
#include "platform/physics/Physics.h"
#include "platform/rope/Rope.h"

using namespace Root::Scripts;
using Root::Scripts::Character::Player;
using Root::Scripts::Character::State;
using Root::Scripts::Control::TrampolineDefault;

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr float kGameGravity = -25;  // the main scene's PhysicsSettings

class PullGridTest : public balltest::BallScene {
protected:
    // A fresh scene with one trampoline from the template, turned by tilt degrees, and the ball lying
    // on it at x (in the trampoline's frame) when the pull begins.
    void Build(const std::string& id, float tilt, float x) {
        hop::Trace::Close();
        hop::Engine::Reset();
        hop::Layers::Set({"Default", "Ball", "Rope", "Trigger", "UI", "Ignore"});
        hoptest::LoadEmptyScene(dir);
        settings = Scene().CreateObject("Settings")->AddComponent<GameSettings>();
        settings->Init();
        hop::Physics::SetGravity({0, kGameGravity, 0});
        Markers(0.3f, 10);
        hop::GameObject* o = SpawnItem(id, {});
        ASSERT_TRUE(o);
        o->GetTransform().SetRotation(hop::Quat::Euler(0, 0, tilt));
        trampoline = o->GetComponent<TrampolineDefault>();
        player = SpawnBall();
        ASSERT_TRUE(player);
        player->GetTransform().SetPosition(o->GetTransform().TransformPoint({0, 0.9f, 0}));
        Hub::LevelLoaded.Raise(1);
        hoptest::RunFrames(40, kFrame);
        // Lying off the middle, as a ball that landed there does (held by the rope's rest rule).
        player->Body()->SetPosition(o->GetTransform().TransformPoint({x, 0.62f, 0}));
        player->Body()->SetVelocity({});
        hoptest::RunFrames(2, kFrame);
        trampoline->EnableControlPin();
        player->SetState(State::Start);
    }
    hop::Vec3 BallLocal() const {
        return trampoline->GetTransform().InverseTransformPoint(player->GetTransform().Position());
    }

    TrampolineDefault* trampoline = nullptr;
    Player* player = nullptr;
};

TEST_F(PullGridTest, EveryPullHeldForTwoSecondsKeepsTheBallOnItsRope) {
    std::vector<std::string> templates;
    for (const auto& f : std::filesystem::directory_iterator(std::string(HOPLINE_ASSETS_DIR) + "/templates/items")) {
        std::string text;
        if (f.path().extension() == ".json" && hop::ReadTextFile(f.path().string(), text) &&
            (text.find("\"TrampolineDefault\"") != std::string::npos ||
             text.find("templates/items/Trampoline\"") != std::string::npos))
            templates.push_back(f.path().stem().string());
    }
    ASSERT_GE(templates.size(), 2u);
    std::sort(templates.begin(), templates.end());
    struct Lie {
        float tilt, x;
    };
    // Drags a frame, px: full and half sideways at rest height, sideways and a little down, straight
    // down to the floor. The templates share their rope, so the tilted lies are tried on the first.
    const hop::Vec2 drags[] = {{-30, 0}, {-15, 0}, {15, 0}, {30, 0}, {-30, -15}, {30, -15}, {0, -30}};
    const Lie lies[] = {{0, 0}, {6, 0}, {6, 0.5f}, {-6, 0.5f}};
    for (size_t t = 0; t < templates.size(); ++t)
        for (size_t l = 0; l < (t == 0 ? std::size(lies) : 1); ++l)
            for (hop::Vec2 drag : drags) {
                const Lie lie = lies[l];
                SCOPED_TRACE(templates[t] + " tilted " + std::to_string(lie.tilt) + ", ball at " +
                             std::to_string(lie.x) + ", drags of (" + std::to_string(drag.x) + ", " +
                             std::to_string(drag.y) + ") px");
                Build(templates[t], lie.tilt, lie.x);
                if (HasFatalFailure()) return;
                const float halfSpan = trampoline->GetRadius() / std::cos(lie.tilt * hop::kDeg2Rad);
                ControlPanelEvents::PointerDown.Raise();
                float widest = 0;
                // Dragged for half a second (far enough to reach the side limit or the floor), held still.
                for (int frame = 0; frame < 120; ++frame) {
                    if (frame < 30) ControlPanelEvents::Drag.Raise(drag);
                    hoptest::RunFrames(1, kFrame);
                    widest = std::max(widest, std::fabs(BallLocal().x));
                }
                EXPECT_TRUE(Control::ControlPin::IsDrag());
                EXPECT_LE(widest, halfSpan) << "the ball left the rope's span";
                EXPECT_TRUE(trampoline->Rope()->IsTouching(player->Body())) << "the ball is off the rope";
            }
}

}  // namespace
