#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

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

}  // namespace
