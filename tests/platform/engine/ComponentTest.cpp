/*
 * Checks when component hooks run and when handles to a removed object go empty. A probe component
 * appends a line to a shared list from each hook, and the tests compare that list after
 * instantiating, running frames or destroying.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// Global, so it outlives each test; SetUp empties it before the next one records anything.
std::vector<std::string> g_calls;

class Probe : public Component {
public:
    // Together with the registration below, this lets the template JSON create the component by
    // the type name "Probe".
    HOP_COMPONENT(Probe)
    std::string tag = "p";
    Ref<GameObject> other;
    void Fields(FieldVisitor& v) override {
        v("tag", tag);
        v("other", other);
    }
    void OnCreated() override { g_calls.push_back(tag + ".created"); }
    void OnEnabled() override { g_calls.push_back(tag + ".enabled"); }
    void OnDisabled() override { g_calls.push_back(tag + ".disabled"); }
    void OnFirstFrame() override { g_calls.push_back(tag + ".first"); }
    void OnFrame() override { g_calls.push_back(tag + ".frame"); }
    void OnDestroyed() override { g_calls.push_back(tag + ".destroyed"); }
};
HOP_REGISTER_COMPONENT(Probe);

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        hoptest::LoadEmptyScene(dir_);
    }
    void TearDown() override { Engine::Reset(); }
    hoptest::TempDir dir_;
};

TEST_F(ComponentTest, CreatedAndEnabledAtInstantiateFirstFrameBeforeFrame) {
    dir_.Write("t/A.json", R"({"name":"A","components":[{"type":"Probe","tag":"a"}]})");
    auto t = Resources::Load<Template>("t/A");
    ASSERT_TRUE(t);
    GameObject* a = Instantiate(t);
    ASSERT_TRUE(a);
    // No frame has run yet, so both hooks must have been called inside Instantiate itself.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.created", "a.enabled"}));
    Engine::Frame(0.016f);
    Engine::Frame(0.016f);
    // The first-frame hook comes once, just before the first frame hook; the second frame adds
    // only "a.frame".
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.created", "a.enabled", "a.first", "a.frame", "a.frame"}));
}

TEST_F(ComponentTest, RemovalMakesHandlesAbsentAtOnce) {
    GameObject* o = Engine::ActiveScene()->CreateObject("X");
    Probe* p = o->AddComponent<Probe>();
    Ref<Probe> rp = p;
    Ref<GameObject> ro = o;
    ASSERT_TRUE(rp && ro);
    Destroy(o);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(ro);
    EXPECT_EQ(Engine::ActiveScene()->FindFirst<Probe>(), nullptr);
    // The hook has already run inside Destroy, before any frame. The tag is the default "p"
    // because AddComponent was given no data.
    EXPECT_EQ(g_calls.back(), "p.destroyed");
    Engine::Frame(0.016f);  // reclaimed; the handle stays absent
    EXPECT_FALSE(rp);
}

}  // namespace
