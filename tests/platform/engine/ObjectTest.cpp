#include "platform/engine/Object.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class Part : public Component {
public:
    HOP_COMPONENT(Part)
};

class ObjectTest : public ::testing::Test {
protected:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override { Engine::Reset(); }
    Scene& S() { return *Engine::ActiveScene(); }
    hoptest::TempDir dir_;
};

// The slot of a reclaimed object is handed to the next one; a handle to the old object must not read
// the newcomer, even when it sits at the same address.
TEST_F(ObjectTest, AStaleHandleStaysAbsentWhenItsSlotIsReused) {
    GameObject* old = S().CreateObject("Old");
    Part* oldPart = old->AddComponent<Part>();
    const Ref<GameObject> stale = old;
    const Ref<Part> stalePart = oldPart;
    const Ref<Component> staleBase = stalePart;
    const uint32_t slot = old->Slot(), partSlot = oldPart->Slot();
    Destroy(old);
    Engine::Frame(0.016f);  // memory and slots reclaimed

    GameObject* fresh = S().CreateObject("Fresh");
    Part* freshPart = fresh->AddComponent<Part>();
    ASSERT_EQ(std::minmax(fresh->Slot(), freshPart->Slot()), std::minmax(slot, partSlot)) << "slots reused";
    EXPECT_FALSE(stale);
    EXPECT_EQ(stale.Get(), nullptr);
    EXPECT_FALSE(stalePart);
    EXPECT_FALSE(staleBase);
    EXPECT_FALSE(Ref<Component>(stalePart)) << "a converted stale handle stays stale";
    EXPECT_TRUE(Ref<GameObject>(fresh));
    EXPECT_TRUE(IsAlive(freshPart));
}

// Removal is seen at once by every handle, before the memory goes; comparisons treat removed as absent.
TEST_F(ObjectTest, HandlesReadAbsentFromTheMomentOfRemoval) {
    GameObject* a = S().CreateObject("A");
    GameObject* b = S().CreateObject("B", &a->GetTransform());
    Part* p = b->AddComponent<Part>();
    Ref<GameObject> ra = a, rb = b, rb2 = b;
    Ref<Component> rp = p;
    EXPECT_TRUE(rb == rb2);
    EXPECT_TRUE(rb == b);
    EXPECT_FALSE(ra == rb);

    Destroy(a);  // takes the child and its part with it
    EXPECT_FALSE(a->Alive());
    EXPECT_FALSE(IsAlive(b));
    EXPECT_FALSE(rb);
    EXPECT_FALSE(rp);
    EXPECT_TRUE(ra == rb) << "two removed objects both read as absent";
    EXPECT_TRUE(rb == nullptr);
    EXPECT_EQ(rb.RawUnchecked(), b) << "the raw pointer is still there, only unchecked";

    Ref<GameObject> none, null = nullptr;
    EXPECT_FALSE(none);
    EXPECT_FALSE(null);
    EXPECT_FALSE(IsAlive<GameObject>(nullptr));
    ra = nullptr;
    EXPECT_EQ(ra.SlotUnchecked(), 0u);
}

// Slot 0 is never handed out, so a default handle can never match a live object.
TEST_F(ObjectTest, NoObjectHasSlotZero) {
    for (int i = 0; i < 4; ++i) {
        GameObject* o = S().CreateObject("O");
        EXPECT_NE(o->Slot(), 0u);
        Destroy(o);
        Engine::Frame(0.016f);
    }
    EXPECT_NE(Object::Generation(0), 0u);
}

}  // namespace
