#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class Mark : public Component {
public:
    HOP_COMPONENT(Mark)
};

void ExpectNear(Vec3 got, Vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

class TransformTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        parent_ = &S().CreateObject("Parent")->GetTransform();
        parent_->SetPosition({2, 1, 0});
        parent_->SetEulerAngles({0, 0, 90});
        parent_->SetLocalScale({2, 2, 2});
    }
    void TearDown() override { Engine::Reset(); }
    Scene& S() { return *Engine::ActiveScene(); }
    Transform* parent_ = nullptr;
    hoptest::TempDir dir_;
};

// Scale, then rotation, then position, up the chain; the inverse undoes it.
TEST_F(TransformTest, PointsGoToTheWorldAndBack) {
    Transform& child = S().CreateObject("Child", parent_)->GetTransform();
    child.SetLocalPosition({1, 0, 0});
    ExpectNear(child.Position(), {2, 3, 0}, "x of a 90-degree parent points up, twice as long");
    ExpectNear(child.Up(), {-1, 0, 0}, "up turned with the parent");
    ExpectNear(child.LossyScale(), {2, 2, 2}, "scale inherited");
    const Vec3 points[] = {{0, 0, 0}, {1, -2, 3}, {-5, 0.5f, 0}};
    for (Vec3 p : points) {
        ExpectNear(child.InverseTransformPoint(child.TransformPoint(p)), p, "there and back");
        ExpectNear(child.InverseTransformDirection(child.TransformDirection(p)), p, "directions too");
    }
    child.SetPosition({0, 0, 0});
    ExpectNear(child.Position(), {0, 0, 0}, "world position set through the parent");
}

TEST_F(TransformTest, ReparentingKeepsTheWorldOrTheLocalPlacement) {
    for (bool worldStays : {true, false}) {
        Transform& t = S().CreateObject("T")->GetTransform();
        t.SetPosition({3, 4, 0});
        t.SetEulerAngles({0, 0, 30});
        t.SetLocalScale({4, 4, 4});
        t.SetParent(parent_, worldStays);
        if (worldStays) {
            ExpectNear(t.Position(), {3, 4, 0}, "world position kept");
            EXPECT_NEAR(t.EulerAngles().z, 30, 1e-3f);
            ExpectNear(t.LossyScale(), {4, 4, 4}, "world scale kept");
        } else {
            ExpectNear(t.LocalPosition(), {3, 4, 0}, "local position kept");
            ExpectNear(t.LocalScale(), {4, 4, 4}, "local scale kept");
            ExpectNear(t.Position(), parent_->TransformPoint({3, 4, 0}), "so the world one moves");
        }
        EXPECT_EQ(t.Parent(), parent_);
        EXPECT_EQ(parent_->GetChild(t.SiblingIndex()), &t);
        t.SetParent(nullptr);
        EXPECT_EQ(t.Parent(), nullptr);
        EXPECT_EQ(parent_->ChildCount(), 0) << "the old parent lets go";
    }
}

// A transform cannot become its own ancestor: the request is ignored and the tree stays as it was.
TEST_F(TransformTest, ACycleIsRefused) {
    Transform& child = S().CreateObject("Child", parent_)->GetTransform();
    Transform& grandchild = S().CreateObject("Grandchild", &child)->GetTransform();
    parent_->SetParent(&grandchild);
    parent_->SetParent(parent_);
    child.SetParent(&grandchild);
    EXPECT_EQ(parent_->Parent(), nullptr);
    EXPECT_EQ(child.Parent(), parent_);
    EXPECT_EQ(grandchild.Parent(), &child);
    EXPECT_EQ(grandchild.GetGameObject()->Path(), "Parent/Child/Grandchild");
}

// Moving an object under an inactive parent stops its components; moving it out starts them again.
TEST_F(TransformTest, ReparentingChangesActivity) {
    GameObject* hidden = S().CreateObject("Hidden");
    hidden->SetActive(false);
    GameObject* o = S().CreateObject("O", parent_);
    Mark* m = o->AddComponent<Mark>();
    ASSERT_TRUE(m->IsActiveAndEnabled());
    o->GetTransform().SetParent(&hidden->GetTransform());
    EXPECT_FALSE(m->IsActiveAndEnabled());
    EXPECT_EQ(S().FindFirst<Mark>(), nullptr);
    o->GetTransform().SetParent(parent_);
    EXPECT_TRUE(m->IsActiveAndEnabled());
    EXPECT_EQ(S().FindFirst<Mark>(), m);
}

}  // namespace
