/*
 * Loads small scenes written to a temporary folder, and the shipped main scene, to check what the
 * game manager sets up and when. Loading the scene already creates the solver and then the ball
 * and points the camera at it, while the config builder appears only in the first frame. A probe
 * component on the ball records the state at the moment of its creation, which the tests read
 * afterwards from static fields. Logging and the frame rate are set by the scenes and put back by
 * the tests, since they are global.
 */
#include <gtest/gtest.h>

#include "ball/Player.h"
#include "core/AudioManager.h"
#include "core/CustomDebug.h"
#include "core/GameManager.h"
#include "core/GameSettings.h"
#include "core/Hub.h"
#include "core/MonetizationSettings.h"
#include "core/PlayerProfile.h"
#include "elements/FollowPlayer.h"
#include "levels/ConfigBuilderManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;
using Root::Scripts::Character::Player;
using Root::Scripts::Elements::FollowPlayer;
using Root::Scripts::Levels::ConfigBuilderManager;

namespace {

// Sits on the test ball: what bootstrap had done when the ball was created.
struct OrderProbe final : hop::Component {
    // Each field starts at the opposite of what the test expects, so a probe that never ran fails
    // every check on it.
    HOP_COMPONENT(OrderProbe)
    static inline bool multiTouch = true, solver = false, registered = true, followed = true;
    void OnCreated() override {
        multiTouch = hop::Input::MultiTouch();
        solver = static_cast<bool>(GameManager::MainRopeSolver);
        registered = Player::Instance() != nullptr;
        // A missing camera script counts as not followed instead of being dereferenced.
        auto* follow = hop::Engine::ActiveScene()->FindFirst<FollowPlayer>();
        followed = follow && follow->Follow();
    }
};
// The ball's template names the probe by type, so the type has to be known before the template is
// loaded.
HOP_REGISTER_COMPONENT(OrderProbe);

class BootstrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("templates/Ball.json",
                  R"({"name": "Ball", "components": [{"type": "OrderProbe"}, {"type": "Player"}]})");
        dir.Write("templates/Solver.json", R"({"name": "Solver", "components": [{"type": "RopeSolver"}]})");
        dir.Write("templates/Builder.json", R"({"name": "Builder", "components": [{"type": "ConfigBuilderManager"}]})");
        // Turned on beforehand, so that finding it off in the probe shows that bootstrap switched
        // it off.
        hop::Input::SetMultiTouch(true);
    }
    void TearDown() override {
        hop::Engine::Reset();
        // A scene loaded with debugEnabled false leaves logging off, which would silence the tests
        // that follow.
        hop::Log::SetEnabled(true);
    }
    // A scene with the camera, the game manager and, optionally, a builder left from level editing.
    void Load(bool debugEnabled, bool leftBuilder) {
        // The text is put together from pieces because two parts vary: the debugEnabled value, and
        // a last object that is added only when a left builder is wanted.
        std::string scene = R"({"objects": [
            {"name": "Camera", "components": [{"type": "FollowPlayer"}]},
            {"name": "Game", "components": [{"type": "GameManager", "configBuilderPrefab": "templates/Builder",
                "playerPrefab": "templates/Ball", "mainCamera": "/Camera", "ropeSolver": "templates/Solver",
                "debugEnabled": )" +
                            std::string(debugEnabled ? "true" : "false") + "}, " +
                            R"({"type": "Framerate", "targetFrameRate": 50}]})" +
                            (leftBuilder ? R"(, {"template": "templates/Builder", "name": "Left"})" : "") + "]}";
        dir.Write("scenes/Game.json", scene);
        // The engine is reset onto the temporary folder, so the paths in the scene resolve to the
        // files written here.
        hoptest::ResetEngine(dir.Path());
        hop::Engine::LoadScene("scenes/Game");
        ASSERT_EQ(hop::Engine::SceneError(), "");
    }
    hoptest::TempDir dir;
};

TEST_F(BootstrapTest, CreationSpawnsSolverAndBallInOrderAndPointsTheCameraAtTheBall) {
    Load(true, false);
    // These four values were recorded during Load, so later changes to the engine don't affect
    // them.
    EXPECT_FALSE(OrderProbe::multiTouch) << "multi-touch is off before the ball exists";
    EXPECT_TRUE(OrderProbe::solver) << "the solver exists before the ball";
    EXPECT_FALSE(OrderProbe::registered) << "Init follows the ball's creation";
    EXPECT_FALSE(OrderProbe::followed) << "the camera is pointed last";
    EXPECT_EQ(hop::Time::TargetFrameRate(), 50);
    hop::Scene& scene = *hop::Engine::ActiveScene();
    ASSERT_TRUE(GameManager::MainRopeSolver);
    EXPECT_EQ(GameManager::MainRopeSolver->GetGameObject()->Name(), "Solver");
    // Kept as a Ref, which turns false once its object is destroyed. After the reload this shows
    // that the old solver is gone and not merely replaced in the static field.
    hop::Ref<hop::RopeSolver> firstSolver = GameManager::MainRopeSolver;
    Player* player = Player::Instance();
    ASSERT_NE(player, nullptr) << "Init registered the ball";
    EXPECT_EQ(player->GetGameObject()->Name(), "Ball");
    FollowPlayer* follow = scene.Find("Camera")->GetComponent<FollowPlayer>();
    EXPECT_EQ(follow->Follow(), &player->GetTransform());
    EXPECT_EQ(scene.FindFirst<ConfigBuilderManager>(), nullptr) << "the builder waits for the first frame";

    hop::Engine::ReloadScene();
    hoptest::RunFrames(1);
    EXPECT_FALSE(firstSolver);
    EXPECT_TRUE(GameManager::MainRopeSolver) << "a reload spawns a new solver";
    EXPECT_NE(Player::Instance(), nullptr) << "and a new ball";
    // Undoes the 50 that the scene's Framerate component set.
    hop::Time::SetTargetFrameRate(60);
}

TEST_F(BootstrapTest, FirstFrameReplacesALeftBuilderWithOneSubscribedBuilder) {
    for (bool left : {false, true}) {
        Load(true, left);
        hop::Scene& scene = *hop::Engine::ActiveScene();
        // Taken before the first frame, while the left builder still exists. In the round without
        // one it is empty from the start, so the check below matters only for the other round.
        hop::Ref<hop::GameObject> leftover = scene.Find("Left");
        hoptest::RunFrames(1);
        EXPECT_FALSE(leftover) << left;
        std::vector<ConfigBuilderManager*> builders;
        scene.FindAll(builders);
        ASSERT_EQ(builders.size(), 1u) << left;
        EXPECT_EQ(builders[0]->GetGameObject()->Name(), "Builder");
        // The count covers every subscriber, so a left builder that was destroyed but still
        // subscribed would make it 2.
        EXPECT_EQ(Hub::LoadNextLevel.Count(), 1u);
        hoptest::RunFrames(1);
        EXPECT_EQ(Hub::LoadNextLevel.Count(), 1u) << "the first-frame work runs once";
        hop::Engine::Reset();
        EXPECT_EQ(Hub::LoadNextLevel.Count(), 0u) << "a removed builder unsubscribes";
    }
}

TEST_F(BootstrapTest, ASecondBallDoesNotReplaceTheFirst) {
    Load(true, false);
    Player* first = Player::Instance();
    hop::GameObject* second = hop::Engine::ActiveScene()->CreateObject("Second");
    // Init finds a ball already registered and removes the new component. No frame runs before the
    // checks, so the removal must have taken effect by the time Init returns.
    second->AddComponent<Player>()->Init();
    EXPECT_EQ(Player::Instance(), first);
    EXPECT_EQ(second->GetComponent<Player>(), nullptr);
}

TEST_F(BootstrapTest, DebugSwitchGovernsEngineAndGameLogging) {
    for (bool enabled : {false, true}) {
        Load(enabled, false);
        // Capturing starts after Load, so lines logged while the scene comes up are not counted.
        hoptest::LogCapture log;
        CustomDebug::Log("hello");
        hop::Log::Warning("engine");
        // One line comes from the game's log and one from the engine's: both pass when the switch
        // is on and neither when it is off.
        EXPECT_EQ(log.Lines().size(), enabled ? 2u : 0u) << enabled;
        EXPECT_EQ(log.Contains("hello"), enabled);
    }
}

// The shipped main scene comes up with every core object in place.
TEST(MainSceneTest, BootstrapsTheRealScene) {
    hoptest::ResetEngine();
    std::string project, err;
    hop::Json j;
    ASSERT_TRUE(hop::ReadTextFile(std::string(HOPLINE_ASSETS_DIR) + "/project.json", project));
    ASSERT_TRUE(hop::ParseJson(project, j, err)) << err;
    // The layer names come from the project file and are set before the scene is loaded.
    hop::Layers::Set(j["layers"].get<std::vector<std::string>>());
    hop::Engine::LoadScene("scenes/Main");
    ASSERT_EQ(hop::Engine::SceneError(), "");
    // The config builder is made in the first frame, so it could not be found below without
    // running any.
    hoptest::RunFrames(2);
    hop::Scene& scene = *hop::Engine::ActiveScene();
    EXPECT_NE(GameSettings::Instance(), nullptr);
    EXPECT_EQ(GameSettings::Instance()->LaunchPower(), GameSettings::Instance()->defaults.LaunchPower);
    EXPECT_NE(MonetizationSettings::Instance(), nullptr);
    EXPECT_NE(AudioManager::Instance(), nullptr);
    EXPECT_NE(scene.FindFirst<PlayerProfile>(), nullptr);
    ASSERT_NE(Player::Instance(), nullptr);
    EXPECT_TRUE(GameManager::MainRopeSolver);
    EXPECT_EQ(scene.FindFirst<FollowPlayer>()->Follow(), &Player::Instance()->GetTransform());
    EXPECT_NE(scene.FindFirst<ConfigBuilderManager>(), nullptr);
    // This test has no fixture, so it resets the engine and logging itself.
    hop::Engine::Reset();
    hop::Log::SetEnabled(true);
}

}  // namespace
