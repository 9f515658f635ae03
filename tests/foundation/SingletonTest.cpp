/*
 * Checks how a singleton component is found and cached. Instance looks up an active component and
 * remembers it, while ObjectExists just reports whether a remembered one is still there. That
 * makes the order of calls matter: after adding a component, a lookup has to come first.
 */
#include <gtest/gtest.h>

#include "foundation/Singleton.h"
#include "platform/engine/Engine.h"
#include "support/TestSupport.h"

namespace {

class Shop : public Utility::Singleton<Shop> {
public:
    HOP_COMPONENT(Shop)
};

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override { hop::Engine::Reset(); }
    hoptest::TempDir dir_;
};

TEST_F(SingletonTest, AbsentUntilAddedThenCachedThenLookedUpAgainAfterRemoval) {
    hop::Scene* scene = hop::Engine::ActiveScene();
    EXPECT_EQ(Shop::Instance(), nullptr);
    EXPECT_FALSE(Shop::ObjectExists());

    Shop* first = scene->CreateObject("First")->AddComponent<Shop>();
    EXPECT_FALSE(Shop::ObjectExists()) << "ObjectExists never looks up";
    EXPECT_EQ(Shop::InstanceNoVerbose(), first);
    EXPECT_TRUE(Shop::ObjectExists());

    Shop* second = scene->CreateObject("Second")->AddComponent<Shop>();
    EXPECT_EQ(Shop::Instance(), first) << "the cached instance is kept";

    // Destroying the object makes the cached pointer stale, so the next Instance call searches
    // again and finds the second component.
    hop::Destroy(first->GetGameObject());
    EXPECT_FALSE(Shop::ObjectExists());
    EXPECT_EQ(Shop::Instance(), second);
}

TEST_F(SingletonTest, InactiveObjectsAreNotFound) {
    hop::GameObject* o = hop::Engine::ActiveScene()->CreateObject("Hidden");
    o->AddComponent<Shop>();
    o->SetActive(false);
    EXPECT_EQ(Shop::Instance(), nullptr);
}

}  // namespace
