#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class Wheel : public Component {
public:
    HOP_COMPONENT(Wheel)
};
HOP_REGISTER_COMPONENT(Wheel);

class SpareWheel : public Wheel {};

// A first base before Component: the component's own pointer lies inside the object.
struct Grip {
    virtual ~Grip() = default;
    int strength = 1;
};
class Crank : public Grip, public Component {
public:
    HOP_COMPONENT(Crank)
};
// More types than the cast memo has places for one target type.
template <int N>
class Bolt : public Wheel {};

class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        // Car > (Axle > Hub, Boot [inactive] > Spare)
        car_ = S().CreateObject("Car");
        axle_ = S().CreateObject("Axle", &car_->GetTransform());
        hub_ = S().CreateObject("Hub", &axle_->GetTransform());
        boot_ = S().CreateObject("Boot", &car_->GetTransform());
        spare_ = S().CreateObject("Spare", &boot_->GetTransform());
        boot_->SetActive(false);
        front_ = hub_->AddComponent<Wheel>();
        spareWheel_ = spare_->AddComponent<SpareWheel>();
    }
    void TearDown() override { Engine::Reset(); }
    Scene& S() { return *Engine::ActiveScene(); }
    hoptest::TempDir dir_;
    GameObject *car_, *axle_, *hub_, *boot_, *spare_;
    Wheel* front_;
    SpareWheel* spareWheel_;
};

// Lookups go depth first in child order, skip inactive branches unless asked, and never return a
// removed component.
TEST_F(GameObjectTest, ComponentLookupsFollowTheTreeAndActivity) {
    EXPECT_EQ(car_->GetComponent<Wheel>(), nullptr) << "only the object itself";
    EXPECT_EQ(car_->GetComponentInChildren<Wheel>(), front_);
    EXPECT_EQ(boot_->GetComponentInChildren<Wheel>(), nullptr) << "an inactive object finds nothing";
    EXPECT_EQ(boot_->GetComponentInChildren<Wheel>(true), spareWheel_);
    EXPECT_EQ(boot_->GetComponentInChildren<SpareWheel>(true), spareWheel_) << "by derived type too";
    EXPECT_EQ(hub_->GetComponentInParent<Wheel>(), front_) << "the object itself counts";
    EXPECT_EQ(axle_->GetComponentInParent<Wheel>(), nullptr);

    std::vector<Wheel*> all;
    car_->GetComponentsInChildren(all);
    EXPECT_EQ(all, std::vector<Wheel*>{front_});
    all.clear();
    car_->GetComponentsInChildren(all, true);
    EXPECT_EQ(all, (std::vector<Wheel*>{front_, spareWheel_}));

    Wheel* second = hub_->AddComponent<Wheel>();
    Destroy(front_);
    EXPECT_EQ(hub_->GetComponent<Wheel>(), second) << "a removed component is skipped at once";
    EXPECT_EQ(car_->GetComponentInChildren<Wheel>(), second);
    Destroy(axle_);
    EXPECT_EQ(car_->GetComponentInChildren<Wheel>(true), spareWheel_) << "a removed branch is skipped";
}

TEST_F(GameObjectTest, ComponentsByName) {
    Component* c = car_->AddComponentByName("Wheel");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->TypeName(), "Wheel");
    EXPECT_EQ(c->GetGameObject(), car_);
    EXPECT_EQ(car_->GetComponent<Wheel>(), c);
    EXPECT_EQ(car_->AddComponentByName("NoSuchType"), nullptr);
    EXPECT_EQ(car_->Components().size(), 1u) << "an unknown name adds nothing";
    EXPECT_EQ(spare_->Path(), "Car/Boot/Spare");
}

// The remembered casts give what dynamic_cast gives, on the first ask and later ones, for exact and
// base types, a cross-cast to another base and back, a pointer inside the object, misses, and more
// dynamic types than the memo holds.
TEST_F(GameObjectTest, ComponentCastGivesWhatDynamicCastGives) {
    Crank* crank = hub_->AddComponent<Crank>();
    std::vector<Component*> parts = {front_, spareWheel_, crank};
    [&]<int... N>(std::integer_sequence<int, N...>) { (parts.push_back(hub_->AddComponent<Bolt<N>>()), ...); }
    (std::make_integer_sequence<int, 72>{});
    ASSERT_NE(static_cast<void*>(static_cast<Component*>(crank)), static_cast<void*>(crank));
    for (int pass = 0; pass < 3; ++pass) {
        for (Component* c : parts) {
            EXPECT_EQ(ComponentCast<Wheel>(c), dynamic_cast<Wheel*>(c));
            EXPECT_EQ(ComponentCast<SpareWheel>(c), dynamic_cast<SpareWheel*>(c));
            EXPECT_EQ(ComponentCast<Bolt<3>>(c), dynamic_cast<Bolt<3>*>(c));
            EXPECT_EQ(ComponentCast<Crank>(c), dynamic_cast<Crank*>(c));
            EXPECT_EQ(ComponentCast<Grip>(c), dynamic_cast<Grip*>(c));
            const Component* k = c;
            EXPECT_EQ(ComponentCast<const Crank>(k), dynamic_cast<const Crank*>(k));
        }
        Grip* grip = crank;
        EXPECT_EQ(ComponentCast<Crank>(grip), crank);
        EXPECT_EQ(ComponentCast<Component>(grip), static_cast<Component*>(crank));
    }
    EXPECT_EQ(hub_->GetComponent<Crank>(), crank);
    EXPECT_EQ(hub_->GetComponent<Bolt<71>>(), parts.back());
}

}  // namespace
