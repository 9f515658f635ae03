/*
 * Takes one static slot through its life: a component claims it on creation, a second claimant is
 * refused and destroys itself, and the slot empties when the holder is destroyed or releases it.
 * The slot outlives scenes and objects, so the fixture loads an empty scene before the test and
 * resets the engine after it.
 */
#include "platform/engine/InstanceSlot.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "support/TestSupport.h"

namespace {

class InstanceSlotTest : public ::testing::Test {
protected:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override { hop::Engine::Reset(); }
    hoptest::TempDir dir_;
};

class Solo : public hop::Component {
public:
    HOP_COMPONENT(Solo)
    static inline hop::InstanceSlot<Solo> s_instance;
    static Solo* Instance() { return s_instance.Get(); }
    void OnCreated() override {
        // Destroys the component alone, not its object, so b can take the third one later.
        if (!s_instance.Claim(this)) hop::Destroy(this);
    }
};

TEST_F(InstanceSlotTest, SecondSingletonRemovesItselfAndRemovedInstanceIsAbsent) {
    hop::Scene* s = hop::Engine::ActiveScene();
    hop::GameObject* a = s->CreateObject("A");
    Solo* first = a->AddComponent<Solo>();
    hop::GameObject* b = s->CreateObject("B");
    b->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), first);
    EXPECT_EQ(b->GetComponent<Solo>(), nullptr) << "the second removed its own component";
    EXPECT_TRUE(b->Alive()) << "and left its object in place";
    // No Release and no frame follow: destroying the holder's object must empty the slot at once.
    hop::Destroy(a);
    EXPECT_EQ(Solo::Instance(), nullptr);
    Solo* third = b->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), third);
    Solo::s_instance.Release(first);
    EXPECT_EQ(Solo::Instance(), third) << "releasing for another component leaves the instance";
    Solo::s_instance.Release(third);
    EXPECT_EQ(Solo::Instance(), nullptr);
    EXPECT_TRUE(Solo::s_instance.Claim(third)) << "claiming again is fine";
    EXPECT_TRUE(Solo::s_instance.Claim(third));
}

}  // namespace
