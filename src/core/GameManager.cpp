/*
 * Spawns the game's main objects from templates in two stages. OnCreated sets up input and
 * logging, makes the rope solver and the ball, and gives the camera the ball to follow.
 * OnFirstFrame removes a leftover level builder, spawns a fresh one and starts it through Init.
 * Spawned objects and their components are checked for null before use.
 */
#include "core/GameManager.h"

#include "ball/Player.h"
#include "elements/FollowPlayer.h"
#include "levels/ConfigBuilderManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(GameManager);

void GameManager::Fields(hop::FieldVisitor& v) {
    v("configBuilderPrefab", configBuilderPrefab);
    v("playerPrefab", playerPrefab);
    v("mainCamera", mainCamera);
    v("ropeSolver", ropeSolver);
    v("debugEnabled", debugEnabled);
}

void GameManager::OnCreated() {
    hop::Input::SetMultiTouch(false);
    hop::Log::SetEnabled(debugEnabled);

    // Every rope trampoline attaches to the main solver when created, so it exists before any level.
    hop::GameObject* solver = hop::Instantiate(ropeSolver);
    // Assigned even when null, so the static reference doesn't keep naming the solver of an
    // earlier scene.
    MainRopeSolver = solver ? solver->GetComponent<hop::RopeSolver>() : nullptr;

    hop::GameObject* camera = mainCamera.Get();
    _followPlayer = camera ? camera->GetComponent<Elements::FollowPlayer>() : nullptr;

    hop::GameObject* ball = hop::Instantiate(playerPrefab);
    Character::Player* player = ball ? ball->GetComponent<Character::Player>() : nullptr;
    if (player) player->Init();

    // With no ball the camera is handed a null target.
    if (Elements::FollowPlayer* follow = _followPlayer.Get()) follow->SetFollow(ball ? &ball->GetTransform() : nullptr);
}

void GameManager::OnFirstFrame() {
    // A builder saved in the scene by level editing would be a second subscriber to LoadNextLevel.
    if (hop::Scene* scene = hop::Engine::ActiveScene())
        if (auto* left = scene->FindFirst<Levels::ConfigBuilderManager>()) hop::Destroy(left->GetGameObject());

    // Spawned after the search above, which could otherwise find and destroy this new builder.
    hop::GameObject* builder = hop::Instantiate(configBuilderPrefab);
    if (auto* manager = builder ? builder->GetComponent<Levels::ConfigBuilderManager>() : nullptr) manager->Init();
}

}  // namespace Root::Scripts
