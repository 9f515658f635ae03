/*
 * Checks how transforms in a parent chain combine into world placement, and what reparenting does
 * to placement, activity and change stamps. The fixture loads an empty scene holding one moved,
 * turned and scaled parent, and the tests hang further objects below it. Some results are compared
 * with figures worked out by hand, within a small tolerance; the deep-chain and kept-placement
 * tests demand exact equality with the chain multiplied out in the test. Engine::Reset ends each
 * test, so parent_ is good only between SetUp and TearDown.
 */
#include "platform/engine/Transform.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// Has no behaviour of its own; it is there to be searched for and asked whether it is active.
class Mark : public Component {
public:
    HOP_COMPONENT(Mark)
};

// Compares axis by axis, so a failure shows which one is off; the tolerance absorbs the rounding
// of turned vectors.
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
        // With this placement a local point (x, y) lands at world (2 - 2y, 1 + 2x), which is where
        // the expected figures in the tests come from.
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
    // (1, 0, 0) is doubled to (2, 0, 0), turned to (0, 2, 0) and moved by (2, 1, 0), giving (2, 3,
    // 0).
    ExpectNear(child.Position(), {2, 3, 0}, "x of a 90-degree parent points up, twice as long");
    ExpectNear(child.Up(), {-1, 0, 0}, "up turned with the parent");
    ExpectNear(child.LossyScale(), {2, 2, 2}, "scale inherited");
    const Vec3 points[] = {{0, 0, 0}, {1, -2, 3}, {-5, 0.5f, 0}};
    for (Vec3 p : points) {
        ExpectNear(child.InverseTransformPoint(child.TransformPoint(p)), p, "there and back");
        ExpectNear(child.InverseTransformDirection(child.TransformDirection(p)), p, "directions too");
    }
    // SetPosition takes a world point, so it has to be taken back through the parent: the local
    // position that gives the world origin here is (-0.5, 1, 0).
    child.SetPosition({0, 0, 0});
    ExpectNear(child.Position(), {0, 0, 0}, "world position set through the parent");
}

TEST_F(TransformTest, ReparentingKeepsTheWorldOrTheLocalPlacement) {
    for (bool worldStays : {true, false}) {
        // Created without a parent, so its local and world placement are the same until SetParent.
        // Keeping the world placement then means new local values: scale 4 / 2 = 2 and angle 30 -
        // 90 = -60 degrees.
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
            // The kept local (3, 4, 0) now means world (2 - 8, 1 + 6, 0) = (-6, 7, 0).
            ExpectNear(t.Position(), parent_->TransformPoint({3, 4, 0}), "so the world one moves");
        }
        EXPECT_EQ(t.Parent(), parent_);
        // The sibling index must be the child's place in the parent's own list, so both ends of
        // the link agree.
        EXPECT_EQ(parent_->GetChild(t.SiblingIndex()), &t);
        // Detaching also empties the parent for the second pass, where the count of 0 is checked
        // again.
        t.SetParent(nullptr);
        EXPECT_EQ(t.Parent(), nullptr);
        EXPECT_EQ(parent_->ChildCount(), 0) << "the old parent lets go";
    }
}

// A transform cannot become its own ancestor: the request is ignored and the tree stays as it was.
TEST_F(TransformTest, ACycleIsRefused) {
    Transform& child = S().CreateObject("Child", parent_)->GetTransform();
    Transform& grandchild = S().CreateObject("Grandchild", &child)->GetTransform();
    // Tries a descendant two levels down, the transform itself and a direct child. The links are
    // checked after all three, so a refused call must not leave one half changed.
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
    // Nothing is done to the component itself: its activity follows the new chain of parents at
    // once, without a frame being run, and FindFirst passes over it while it is inactive.
    o->GetTransform().SetParent(&hidden->GetTransform());
    EXPECT_FALSE(m->IsActiveAndEnabled());
    EXPECT_EQ(S().FindFirst<Mark>(), nullptr);
    o->GetTransform().SetParent(parent_);
    EXPECT_TRUE(m->IsActiveAndEnabled());
    EXPECT_EQ(S().FindFirst<Mark>(), m);
}

}  // namespace

// World placement is the product of the chain taken from the root down, whatever its depth (a long
// chain is worked out past the room kept for one walk), and World() gives what the three separate
// reads give, bit for bit.
TEST_F(TransformTest, DeepChainsMultiplyFromTheRootDown) {
    for (int depth : {3, 40}) {
        // The chain starts with parent_, so a depth of 3 means parent_ and two links.
        std::vector<Transform*> chain{parent_};
        for (int i = 1; i < depth; ++i) {
            Transform& t = S().CreateObject("Link", chain.back())->GetTransform();
            t.SetLocalPosition({0.5f, -0.25f * static_cast<float>(i % 3), 0.1f});
            t.SetLocalEulerAngles({0, 0, 7.0f * static_cast<float>(i)});
            t.SetLocalScale({1.01f, 0.99f, 1});
            chain.push_back(&t);
        }
        // Floating-point products depend on how they are grouped, so exact equality needs the same
        // order as the engine: ((root * first) * second) and so on down.
        Quat q = chain[0]->LocalRotation();
        Vec3 s = chain[0]->LocalScale();
        for (size_t i = 1; i < chain.size(); ++i) {
            q = q * chain[i]->LocalRotation();
            s = Vec3::Scale(s, chain[i]->LocalScale());
        }
        Vec3 p{0.3f, 0.2f, 0};
        // A point travels the other way, from the leaf up to the root. The index is tested before
        // it is lowered, so the body sees size - 1 down to 0 and the unsigned value does not wrap
        // inside it.
        for (size_t i = chain.size(); i-- > 0;)
            p = chain[i]->LocalRotation() * Vec3::Scale(chain[i]->LocalScale(), p) + chain[i]->LocalPosition();
        const Transform& leaf = *chain.back();
        EXPECT_EQ(leaf.Rotation(), q) << depth;
        EXPECT_EQ(leaf.LossyScale(), s) << depth;
        EXPECT_EQ(leaf.TransformPoint({0.3f, 0.2f, 0}), p) << depth;
        Vec3 wp, ws;
        Quat wq;
        // Takes a point local to the leaf and fills in its world position, then the leaf's world
        // rotation and scale.
        leaf.World({0.3f, 0.2f, 0}, wp, wq, ws);
        EXPECT_EQ(wp, p) << depth;
        EXPECT_EQ(wq, q) << depth;
        EXPECT_EQ(ws, s) << depth;
    }
}

// A transform's world placement may have changed when anything up its chain changed, and only then.
TEST_F(TransformTest, ChangedSinceSeesChangesUpTheChainOnly) {
    Transform& child = S().CreateObject("Child", parent_)->GetTransform();
    Transform& leaf = S().CreateObject("Leaf", &child)->GetTransform();
    Transform& other = S().CreateObject("Other", parent_)->GetTransform();
    // The stamp marks a moment, and ChangedSince asks about changes after it. It is taken again
    // before each new step, or an earlier change would still count and hide a failure.
    uint64_t at = Transform::Stamp();
    // At this point other is only a sibling of child, so it is not on the chain from leaf to the
    // root.
    other.SetLocalPosition({1, 1, 0});
    leaf.GetGameObject()->SetActive(false);
    EXPECT_FALSE(leaf.ChangedSince(at)) << "a sibling's move or a change of activity";
    parent_->SetLocalScale({3, 3, 3});
    EXPECT_TRUE(leaf.ChangedSince(at)) << "the root's scale";
    at = Transform::Stamp();
    // From here the chain of leaf runs through other to parent_, and child is no longer on it.
    leaf.SetParent(&other);
    EXPECT_TRUE(leaf.ChangedSince(at)) << "a new parent";
    at = Transform::Stamp();
    other.SetRotation(Quat::Euler(0, 0, 30));
    EXPECT_TRUE(leaf.ChangedSince(at)) << "the new parent turned";
    EXPECT_FALSE(child.ChangedSince(at)) << "the old parent did not";
    at = Transform::Stamp();
    other.SetLocalPosition(other.LocalPosition());
    // This one is written as a world rotation below a turned parent, and must still count as no
    // change.
    other.SetRotation(other.Rotation());
    EXPECT_FALSE(leaf.ChangedSince(at)) << "written what it held";
    other.SetLocalPosition({-0.0f, 1, 0});
    EXPECT_TRUE(leaf.ChangedSince(at)) << "a zero's sign is a change";
}

// World position and rotation are kept between changes: after every kind of change up the chain
// they are what the chain gives now.
TEST_F(TransformTest, WorldPlacementFollowsEveryChangeUpTheChain) {
    Transform& mid = S().CreateObject("Mid", parent_)->GetTransform();
    Transform& leaf = S().CreateObject("Leaf", &mid)->GetTransform();
    Transform& other = S().CreateObject("Other")->GetTransform();
    leaf.SetLocalPosition({1, 2, 0});
    // The changes run in this order, each on top of the ones before. Moving other reaches leaf
    // only because the entry before it made other the parent, and the last entry needs leaf to be
    // detached first.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"root moved",
         [&] {
             parent_->SetLocalPosition({3, 0, 0});
         }},
        {"middle turned",
         [&] {
             mid.SetLocalEulerAngles({0, 0, 40});
         }},
        {"root scaled",
         [&] {
             parent_->SetLocalScale({2, 0.5f, 1});
         }},
        {"leaf moved",
         [&] {
             leaf.SetLocalPosition({-1, 0.5f, 0});
         }},
        {"leaf turned in the world", [&] { leaf.SetRotation(Quat::Euler(0, 0, -15)); }},
        {"new parent", [&] { leaf.SetParent(&other, false); }},
        {"new parent moved",
         [&] {
             other.SetPosition({0, -4, 0});
         }},
        {"root of its own", [&] { leaf.SetParent(nullptr, false); }},
        {"back under the middle", [&] { leaf.SetParent(&mid); }},
    };
    // Position and rotation are read before each change so that there are old values to go stale;
    // without those reads a missed update could pass unseen.
    for (const auto& [what, change] : changes) {
        (void)leaf.Position(), (void)leaf.Rotation();  // kept from before the change
        change();
        // Read after the change, since some entries replace the parent. With no parent, the local
        // values are the world values.
        const Transform* up = leaf.Parent();
        EXPECT_EQ(leaf.Position(), up ? up->TransformPoint(leaf.LocalPosition()) : leaf.LocalPosition()) << what;
        EXPECT_EQ(leaf.Rotation(), up ? up->Rotation() * leaf.LocalRotation() : leaf.LocalRotation()) << what;
    }
}
