/*
 * Checks that the animator helpers answer for the layer with the greatest weight. The fixture
 * builds three layers alike in shape, each with its own idle and run states and a transition on
 * the shared trigger "Go". Tests shift the weights to choose which layer the helpers report on.
 */
#include <gtest/gtest.h>

#include "foundation/AnimatorExt.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

using Utility::AnimatorExt;

namespace {

class AnimatorExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        a = hop::Engine::ActiveScene()->CreateObject("A")->AddComponent<hop::Animator>();
        for (const char* name : {"Base", "Upper", "Face"}) {
            hop::Animator::Layer l;
            l.name = name;
            l.states = {std::string(name) + "Idle", std::string(name) + "Run"};
            l.transitions = {{"", std::string(name) + "Run", 0.5f, "Go", "", true}};
            a->layers.push_back(l);
        }
        // Must follow the filling of layers, since the tests use the states and transitions built
        // from them.
        a->Rebuild();
    }
    void TearDown() override { hop::Engine::Reset(); }
    void Weights(float w0, float w1, float w2) {
        a->SetLayerWeight(0, w0);
        a->SetLayerWeight(1, w1);
        a->SetLayerWeight(2, w2);
    }
    hoptest::TempDir dir_;
    hop::Animator* a = nullptr;
};

TEST_F(AnimatorExtTest, CurrentLayerIsTheHeaviestEarliestOnTies) {
    // Ties go to the lower index: weights 0.2, 0.7, 0.7 give layer 1, and all zeros give 0.
    const struct {
        float w0, w1, w2;
        int layer;
    } cases[] = {{0.5f, 0.5f, 0.0f, 0}, {0, 0, 0, 0}, {0.2f, 0.7f, 0.7f, 1}, {0.2f, 0.1f, 0.3f, 2}, {1, 0, 0, 0}};
    for (const auto& tc : cases) {
        Weights(tc.w0, tc.w1, tc.w2);
        EXPECT_EQ(AnimatorExt::GetCurrentLayer(*a), tc.layer) << tc.w0 << " " << tc.w1 << " " << tc.w2;
    }
}

TEST_F(AnimatorExtTest, StateAndTransitionOfTheCurrentLayer) {
    Weights(0.1f, 0.9f, 0.0f);
    EXPECT_TRUE(AnimatorExt::IsPlayingState(*a, hop::Animator::StringToHash("UpperIdle")));
    EXPECT_FALSE(AnimatorExt::IsPlayingState(*a, hop::Animator::StringToHash("BaseIdle")));
    a->SetTrigger("Go");  // taken by the first layer that checks it: Base
    hoptest::RunFrames(1, 0.05f);
    EXPECT_FALSE(AnimatorExt::IsTransitioning(*a));
    // Only the weights change here, no frame runs: Base was already blending while Upper was being
    // asked.
    Weights(0.9f, 0.1f, 0.0f);
    EXPECT_TRUE(AnimatorExt::IsTransitioning(*a));
    // With the earlier frame this makes 0.65 s, past the 0.5 s transition.
    hoptest::RunFrames(12, 0.05f);
    EXPECT_FALSE(AnimatorExt::IsTransitioning(*a));
    EXPECT_TRUE(AnimatorExt::IsPlayingState(*a, hop::Animator::StringToHash("BaseRun")));
}

}  // namespace
