/*
 * Drives an Animator built from JSON through engine frames and checks which state its layer 0
 * reports. The fixture loads an empty scene, writes a three-state template and instantiates it;
 * each test then sets triggers or bools and runs frames to let them take effect.
 */
#include <gtest/gtest.h>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Template.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override { Engine::Reset(); }
    Animator* Load() {
        // Idle is second in the state list, so starting there shows that defaultState is obeyed
        // rather than the first entry taken. The empty "from" lets the Rest transition leave
        // whichever state is current.
        dir_.Write("t/Spring.json", R"({"name": "Spring", "components": [{"type": "Animator", "layers": [
            {"name": "Base", "weight": 1, "defaultState": "Idle", "states": ["Press", "Idle", "Bounce"],
             "transitions": [
                {"from": "Idle", "to": "Press", "duration": 0.25, "trigger": "Push"},
                {"from": "Press", "to": "Bounce", "trigger": "Release"},
                {"from": "", "to": "Idle", "duration": 0.1, "boolParam": "Rest"}]}]}]})");
        GameObject* o = Instantiate(Resources::Load<Template>("t/Spring"));
        return o ? o->GetComponent<Animator>() : nullptr;
    }
    bool In(const Animator& a, const char* state) {
        return a.GetCurrentAnimatorStateInfo(0).shortNameHash == Animator::StringToHash(state);
    }
    hoptest::TempDir dir_;
};

TEST_F(AnimatorTest, HashIsCrc32OfTheName) {
    EXPECT_EQ(Animator::StringToHash(""), 0);
    // The standard CRC-32 check value has its top bit set, so the hash is compared as unsigned
    // bits.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("123456789")), 0xCBF43926u);
}

TEST_F(AnimatorTest, TriggerStartsATimedTransitionThatReportsTheSourceUntilDone) {
    Animator* a = Load();
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(In(*a, "Idle")) << "the default state";
    EXPECT_FALSE(a->IsInTransition(0));
    a->SetTrigger("Push");
    hoptest::RunFrames(1, 0.05f);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(In(*a, "Idle"));
    hoptest::RunFrames(4, 0.05f);  // 0.2 of 0.25 s
    EXPECT_TRUE(a->IsInTransition(0));
    // The frame that took the trigger added no time, so these two bring the total to 0.3 s, clear
    // of rounding at 0.25.
    hoptest::RunFrames(2, 0.05f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(In(*a, "Press"));

    a->SetTrigger("Release");  // no duration: at once on the next step
    hoptest::RunFrames(1, 0.05f);
    EXPECT_FALSE(a->IsInTransition(0));
    EXPECT_TRUE(In(*a, "Bounce"));
}

TEST_F(AnimatorTest, TriggersWaitUntilUsedAndBoolsHoldFromAnyState) {
    Animator* a = Load();
    ASSERT_NE(a, nullptr);
    a->SetTrigger("Release");  // no transition from Idle uses it yet
    hoptest::RunFrames(3, 0.05f);
    EXPECT_TRUE(In(*a, "Idle"));
    a->Play("Press");
    hoptest::RunFrames(1, 0.05f);
    EXPECT_TRUE(In(*a, "Bounce")) << "the waiting trigger was taken";

    a->SetBool("Rest", true);
    // Bounce has no transition of its own, so only the one with an empty "from" can lead out; four
    // frames cover its 0.1 s.
    hoptest::RunFrames(4, 0.05f);
    EXPECT_TRUE(In(*a, "Idle"));
    a->ResetTrigger("Push");
    a->Play("Nowhere");
    EXPECT_TRUE(In(*a, "Idle")) << "unknown states are ignored";
    // The template has one layer, so 5 and -1 are both out of range and give empty answers.
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(5).shortNameHash, 0);
    EXPECT_FALSE(a->IsInTransition(-1));
}

}  // namespace
