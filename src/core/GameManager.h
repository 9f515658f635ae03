#pragma once
// Brings the game up in the scene: one rope solver, the ball with the camera on it, and on the first
// frame the level builder, always in this order, on every scene load.

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"
#include "platform/rope/RopeSolver.h"

namespace Root::Scripts {

namespace Elements {
class FollowPlayer;
}

class GameManager final : public hop::Component {
public:
    HOP_COMPONENT(GameManager)
    // The level builder's template (carries a ConfigBuilderManager).
    std::shared_ptr<hop::Template> configBuilderPrefab;
    // The ball's template (carries a Player).
    std::shared_ptr<hop::Template> playerPrefab;
    // The main camera (carries a FollowPlayer).
    hop::Ref<hop::GameObject> mainCamera;
    // The rope solver's template (carries the rope solver component).
    std::shared_ptr<hop::Template> ropeSolver;
    // Engine logging on or off for this run.
    bool debugEnabled = true;

    // The solver of the spawned rope solver object; replaced on every scene load.
    static inline hop::Ref<hop::RopeSolver> MainRopeSolver;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnFirstFrame() override;

private:
    hop::Ref<Elements::FollowPlayer> _followPlayer;
};

}  // namespace Root::Scripts
