/*
 * Checks how object trees are built from JSON templates, copied from live objects and loaded as
 * scenes. A template is loaded through Resources and built by Instantiate, which hands each
 * component's settings to its Fields method; that same method serves the writer used to compare
 * results. The components declared here cover the field kinds, and the fixture writes three
 * template files that refer to each other. Repeated instances take a recorded path instead of
 * reading the file anew, so several tests build one template many times and expect equal trees.
 * Failed builds must log one error and leave no objects.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Json.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Template.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class Pin : public Component {
public:
    HOP_COMPONENT(Pin)
    float strength = 1;
    void Fields(FieldVisitor& v) override { v("strength", strength); }
};
HOP_REGISTER_COMPONENT(Pin);

// A plain struct with a Fields method can itself be a field. Its settings form a nested JSON
// object, and their names extend the place in error messages, as in /limits/low.
struct Limits {
    float low = 0, high = 1;
    void Fields(FieldVisitor& v) {
        v("low", low);
        v("high", high);
    }
};

enum class Kind { A, B, C };
// Stands in the order of the enumerators, so that a name's index is the value of its Kind. A new
// enumerator needs its name at the same position.
constexpr const char* kKindNames[] = {"A", "B", "C"};
// The parameter has no name because only its type matters: it selects this overload for Kind.
constexpr std::span<const char* const> EnumNames(Kind) { return kKindNames; }

// Gathers the field kinds that need more than a plain number: references to a component and to an
// object, an asset, a list, a nested struct, an enum and a colour.
class Holder : public Component {
public:
    HOP_COMPONENT(Holder)
    Ref<Pin> pin;
    Ref<GameObject> self;
    std::shared_ptr<Template> spawn;
    std::vector<Vec3> points;
    Limits limits;
    Kind kind = Kind::A;
    Color tint;
    void Fields(FieldVisitor& v) override {
        v("pin", pin);
        v("self", self);
        v("spawn", spawn);
        v("points", points);
        v("limits", limits);
        v("kind", kind);
        v("tint", tint);
    }
};
HOP_REGISTER_COMPONENT(Holder);

// A field of every other kind.
class Kinds : public Component {
public:
    HOP_COMPONENT(Kinds)
    bool b = false;
    int32_t i = 0;
    int64_t l = 0;
    double d = 0;
    std::string s;
    Vec2 v2;
    Quat q;
    void Fields(FieldVisitor& v) override {
        v("b", b);
        v("i", i);
        v("l", l);
        v("d", d);
        v("s", s);
        v("v2", v2);
        v("q", q);
    }
};
HOP_REGISTER_COMPONENT(Kinds);

// Asks for one field more while g_askExtra is set.
bool g_askExtra = false;
// Lets a test change which fields are requested between two instances of one template, which a
// recording of the earlier requests cannot foresee.
class Moody : public Component {
public:
    HOP_COMPONENT(Moody)
    float a = 0, extra = 0;
    void Fields(FieldVisitor& v) override {
        v("a", a);
        if (g_askExtra) v("extra", extra);
    }
};
HOP_REGISTER_COMPONENT(Moody);

// An object's tree as text: names, placement, and every component's fields as a writer gives them.
std::string TreeText(GameObject* o, const GameObject* root) {
    const Transform& t = o->GetTransform();
    const Vec3 p = t.LocalPosition(), sc = t.LocalScale();
    const Quat q = t.LocalRotation();
    // Placement is local, so instances under the same parent compare equal wherever that parent
    // stands.
    Json j = {{"name", o->Name()},
              {"active", o->ActiveSelf()},
              {"layer", o->Layer()},
              {"tag", o->Tag()},
              {"placement", {p.x, p.y, p.z, q.x, q.y, q.z, q.w, sc.x, sc.y, sc.z}}};
    for (const auto& c : o->Components()) {
        JsonWriter w;
        // The root stays the same through the recursion while o moves down the tree, so references
        // are written against the whole instance. Without that, two equal instances could differ
        // in the text of references into themselves.
        w.SetRefContext(root, o);
        c->Fields(w);
        j["components"].push_back({{"type", c->TypeName()}, {"enabled", c->Enabled()}, {"fields", w.Result()}});
    }
    std::string text = j.dump();
    // Children follow in order, one line for each object, so a changed order shows up as a
    // difference as well.
    for (Transform* ch : t.Children()) text += "\n" + TreeText(ch->GetGameObject(), root);
    return text;
}

class TemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nests t/Rig, which in turn nests t/Coin, and adds a component with the remaining field
        // kinds. The value of l does not fit in 32 bits, and "typo" names no field of Kinds, so it
        // must be reported.
        dir_.Write("t/All.json", R"({
            "name": "All", "active": false, "layer": 3, "tag": "x", "scale": [2, 2, 1],
            "children": [{"name": "Rig", "template": "t/Rig", "rotation": [0, 0, 0.6, 0.8]},
                         {"name": "K", "rotation": 30, "components": [
                             {"type": "Kinds", "enabled": false, "b": true, "i": -7, "l": 9000000000, "d": 0.1,
                              "s": "text", "v2": [1.5, -2], "q": [10, 20, 30], "typo": 1}]}]})");
        // Used in two ways by t/Rig: as the template of the nested Tip and as the asset in the
        // spawn field.
        dir_.Write("t/Coin.json", R"({"name":"Coin","components":[{"type":"Pin","strength":3}]})");
        // References are paths from the object that holds the component: "." is the rig itself and
        // "Arm/Tip" lies two levels below it. The limits leave out low, and the first point leaves
        // out z, so both must fall back to defaults.
        dir_.Write("t/Rig.json", R"({
            "name": "Rig", "position": [1, 2, 0], "rotation": [0, 0, 90],
            "components": [{"type": "Holder", "pin": "Arm/Tip", "self": ".", "spawn": "t/Coin",
                            "points": [[0, 1], [2, 3, 4]], "limits": {"high": 5}, "kind": 2, "tint": "#ff000080"}],
            "children": [
                {"name": "Arm", "position": [1, 0, 0], "children": [
                    {"name": "Tip", "template": "t/Coin", "position": [0, 1, 0],
                     "components": [{"type": "Pin", "strength": 7}]}]}
            ]})");
        // The scene uses the same folder, which is why the tests can load "t/Rig" without setting
        // a root themselves.
        hoptest::LoadEmptyScene(dir_);
    }
    void TearDown() override { Engine::Reset(); }
    hoptest::TempDir dir_;
};

TEST_F(TemplateTest, InstantiateResolvesReferencesAssetsAndNestedTemplates) {
    GameObject* parent = Engine::ActiveScene()->CreateObject("Parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    GameObject* rig = Instantiate(Resources::Load<Template>("t/Rig"), &parent->GetTransform());
    ASSERT_TRUE(rig);
    auto* h = rig->GetComponent<Holder>();
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->pin);
    EXPECT_EQ(h->pin->GetGameObject()->Path(), "Parent/Rig/Arm/Tip");
    // t/Coin sets 3 and the Tip entry in t/Rig sets 7 on the same Pin.
    EXPECT_FLOAT_EQ(h->pin->strength, 7) << "the instance's settings apply over the template's";
    EXPECT_EQ(h->self.Get(), rig);
    ASSERT_TRUE(h->spawn);
    EXPECT_EQ(h->spawn->Path(), "t/Coin");
    EXPECT_EQ(h->points, (std::vector<Vec3>{{0, 1, 0}, {2, 3, 4}}));
    EXPECT_FLOAT_EQ(h->limits.low, 0);
    EXPECT_FLOAT_EQ(h->limits.high, 5);
    // The file gives the number 2, which counts from A at 0.
    EXPECT_EQ(h->kind, Kind::C);
    // The last two digits of #ff000080 are the alpha: hex 80 is 128 of 255.
    EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
    // Local placement is kept under the parent: Tip is at rig + rot90(1, 1).
    Vec3 tip = h->pin->GetTransform().Position();
    // Arm and Tip add up to (1, 1) in the rig's space, and a quarter turn makes that (-1, 1). With
    // the rig at (1, 2) under a parent at (10, 0), Tip ends at (10, 3).
    EXPECT_NEAR(tip.x, 10 + 1 - 1, 1e-5);
    EXPECT_NEAR(tip.y, 2 + 1, 1e-5);
}

// From a template's second instance on, its readers' results are taken down and replayed: every instance
// must come out as the first did, references into itself, unknown keys reported each time.
TEST_F(TemplateTest, EveryInstanceOfATemplateIsBuiltAsTheFirst) {
    GameObject* group = Engine::ActiveScene()->CreateObject("Group");
    auto t = Resources::Load<Template>("t/All");
    std::string first;
    // Four rounds cover the first build, the one that takes the results down and at least one
    // replay of them.
    for (int n = 0; n < 4; ++n) {
        // A new capture in each round makes the single expected line belong to this instance
        // alone.
        hoptest::LogCapture log;
        GameObject* o = Instantiate(t, &group->GetTransform());
        ASSERT_TRUE(o) << n;
        const std::string text = TreeText(o, o);
        if (n == 0) first = text;
        EXPECT_EQ(text, first) << "instance " << n;
        auto* h = o->GetTransform().Find("Rig")->GetGameObject()->GetComponent<Holder>();
        ASSERT_TRUE(h && h->pin);
        // Three steps up from Tip pass Arm and Rig and reach this instance's root. A replay that
        // kept the first instance's references would end at the wrong object.
        EXPECT_EQ(h->pin->GetTransform().Parent()->Parent()->Parent()->GetGameObject(), o) << "into instance " << n;
        EXPECT_EQ(h->self->GetTransform().Parent()->GetGameObject(), o);
        EXPECT_EQ(log.Lines().size(), 1u) << n;
        EXPECT_TRUE(log.Contains("t/All.json: /children/1/components/0: Kinds has no setting \"typo\"")) << n;
    }
    // The 64-bit value must appear in full, since a truncated one would be equally wrong in all
    // four instances and pass the comparison.
    EXPECT_NE(first.find("9000000000"), std::string::npos) << first;
}

// A replay whose component asks for other fields than were taken down builds from the file instead,
// leaving nothing half built, and the next read takes the new calls down.
TEST_F(TemplateTest, AComponentAskingForOtherFieldsIsReadFromTheFile) {
    dir_.Write("t/Moody.json", R"({"name": "M", "components": [{"type": "Moody", "a": 2, "extra": 5}]})");
    GameObject* group = Engine::ActiveScene()->CreateObject("Group");
    auto t = Resources::Load<Template>("t/Moody");
    struct Case {
        bool askExtra;
        float extra;
    };
    // The first three rounds let the short list of fields be recorded and replayed. The fourth
    // asks for one field more than the record holds, the next two repeat the longer list, and the
    // last asks for one field fewer.
    const Case cases[] = {{false, 0}, {false, 0}, {false, 0}, {true, 5}, {true, 5}, {true, 5}, {false, 0}};
    int n = 0;
    for (const Case& c : cases) {
        g_askExtra = c.askExtra;
        GameObject* o = Instantiate(t, &group->GetTransform());
        ASSERT_TRUE(o) << n;
        auto* m = o->GetComponent<Moody>();
        ASSERT_TRUE(m) << n;
        EXPECT_FLOAT_EQ(m->a, 2) << n;
        EXPECT_FLOAT_EQ(m->extra, c.extra) << n;
        // A component left over from an abandoned replay would make this 2.
        EXPECT_EQ(o->Components().size(), 1u) << n;
        // The group gains exactly one child per round, so an object left from an abandoned replay
        // would show here. The increment also moves n on for the messages of the next round.
        EXPECT_EQ(group->GetTransform().ChildCount(), ++n);
    }
    // The flag is global and would otherwise change what Moody asks for in later tests.
    g_askExtra = false;
}

TEST_F(TemplateTest, BrokenFilesGiveErrorsNamingFileAndPlace) {
    struct Case {
        const char* text;
        const char* expect;
    };
    // Each expected text names the place inside the file, down to the list index, as in /points/1
    // for the second point. The number cases fail at different stages: 1e400 is too large even for
    // a double and stops the parser, while 3.5e38 parses but exceeds the float maximum of about
    // 3.4e38. For kind, 3e9 is already beyond a 32-bit int.
    const Case cases[] = {
        {R"({"name": "X", "components": [{"type": "Pin", "strength": "strong"}]})",
         "/components/0/strength: expected a number"},
        {R"({"name": "X", "components": [{"type": "Nope"}]})", "/components/0/type: unknown component type \"Nope\""},
        {R"({"name": "X", "children": [{"name": "Y", "components": [{"type": "Holder", "pin": "../Missing"}]}]})",
         "/children/0/components/0/pin: no object at \"../Missing\""},
        {R"({"name": "X", "children": [{"template": "t/Nothing"}]})",
         "/children/0/template: template \"t/Nothing\" not found"},
        {R"({"name": "X", "components": [{"type": "Holder", "limits": {"low": [1]}}]})",
         "/components/0/limits/low: expected a number"},
        {R"({"name": "X", "components": [{"type": "Holder", "points": [[1, 2], [1]]}]})",
         "/components/0/points/1: expected [x, y]"},
        {"{\"name\": \"X\",\n \"position\": [1, 2, }", "line 2, column"},
        // Numbers beyond what the field can hold are refused before any conversion.
        {R"({"name": "X", "components": [{"type": "Pin", "strength": 1e400}]})", "line 1, column 58: number overflow"},
        {R"({"name": "X", "components": [{"type": "Pin", "strength": 3.5e38}]})",
         "/components/0/strength: number out of range"},
        {R"({"name": "X", "position": [0, -1e39, 0]})", "/position: number out of range"},
        {R"({"name": "X", "rotation": 1e39})", "/rotation: number out of range"},
        {R"({"name": "X", "components": [{"type": "Holder", "kind": 3e9}]})",
         "/components/0/kind: number out of range"},
        {R"({"name": "X", "components": [{"type": "Holder", "kind": 1e300}]})",
         "/components/0/kind: number out of range"},
        {R"({"name": "X", "components": [{"type": "Holder", "kind": 18446744073709551615}]})",
         "/components/0/kind: number out of range"},
    };
    GameObject* parent = Engine::ActiveScene()->CreateObject("Parent");
    int i = 0;
    for (const Case& c : cases) {
        // A new name for each case keeps the asset cache from answering with an earlier file.
        std::string name = "bad/B" + std::to_string(i++);
        dir_.Write(name + ".json", c.text);
        hoptest::LogCapture log;
        auto t = Resources::Load<Template>(name);
        // Syntax errors already fail in Load and leave t null, while wrong settings show up when
        // the tree is built. Either way one line is logged in total.
        GameObject* o = t ? Instantiate(t) : nullptr;
        EXPECT_EQ(o, nullptr) << c.text;
        ASSERT_EQ(log.Lines().size(), 1u) << c.text;
        EXPECT_NE(log.Lines()[0].find(name + ".json"), std::string::npos) << log.Lines()[0];
        EXPECT_NE(log.Lines()[0].find(c.expect), std::string::npos) << log.Lines()[0];
        // Builds the broken template a second time, now under a parent, so that the checks after
        // the loop can see whether a failed build leaves children behind.
        if (t) {
            EXPECT_EQ(Instantiate(t, &parent->GetTransform()), nullptr) << c.text;
        }
    }
    EXPECT_EQ(parent->GetTransform().ChildCount(), 0) << "nothing of a broken template is left under its parent";
    Destroy(parent);
    // The parent had to go first, so anything still counted here would come from a failed build.
    EXPECT_EQ(Engine::ActiveScene()->ObjectCount(), 0u) << "nothing of a broken template is left behind";
}

TEST_F(TemplateTest, SceneLoadAndReloadReplaceSceneObjects) {
    // The leading slash makes "/Camera" start at the scene's roots, so Game can refer to an object
    // beside it.
    dir_.Write("scenes/S.json", R"({"objects": [
        {"name": "Camera"},
        {"name": "Game", "components": [{"type": "Holder", "self": "/Camera"}]}]})");
    Engine::LoadScene("scenes/S");
    Engine::Frame(0.016f);  // applied at the end of the frame
    Scene* s = Engine::ActiveScene();
    ASSERT_TRUE(s);
    auto* h = s->FindFirst<Holder>();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->self->Name(), "Camera");
    // A Ref notices when its target is destroyed, which the raw pointer h cannot, so the test asks
    // old after the reload and does not touch h again.
    Ref<Holder> old = h;
    Engine::ReloadScene();
    Engine::Frame(0.016f);
    EXPECT_FALSE(old);
    EXPECT_TRUE(Engine::ActiveScene()->FindFirst<Holder>());
    // Camera and Game from the reloaded scene; objects kept from the old one would raise the
    // count.
    EXPECT_EQ(Engine::ActiveScene()->ObjectCount(), 2u);
}

}  // namespace

namespace {

TEST_F(TemplateTest, CopyOfALiveObjectPointsIntoItselfAndKeepsOutsideReferences) {
    GameObject* outside = Engine::ActiveScene()->CreateObject("Outside");
    outside->AddComponent<Pin>();
    GameObject* holderParent = Engine::ActiveScene()->CreateObject("Group");
    holderParent->GetTransform().SetPosition({5, 0, 0});
    GameObject* rig = Instantiate(Resources::Load<Template>("t/Rig"), &holderParent->GetTransform());
    ASSERT_TRUE(rig);
    auto* h = rig->GetComponent<Holder>();
    // Redirects self, which pointed at the rig, to an object outside the tree. Together with pin,
    // which stays inside, the copy now has one reference of each sort to handle.
    h->self = outside;
    // Changed on the live object alone, so finding -2 in the copy proves that it was made from the
    // object's current state and not from t/Rig.
    h->limits.low = -2;
    GameObject* copy = Instantiate(rig);
    ASSERT_TRUE(copy);
    auto* hc = copy->GetComponent<Holder>();
    ASSERT_TRUE(hc && hc != h);
    ASSERT_TRUE(hc->pin);
    // Two steps up from Tip lead past Arm to the root of the copy; a pin still aimed at the
    // original would lead to rig.
    EXPECT_EQ(hc->pin->GetGameObject()->GetTransform().Parent()->Parent(), &copy->GetTransform()) << "into the copy";
    EXPECT_FLOAT_EQ(hc->pin->strength, 7);
    EXPECT_EQ(hc->self.Get(), outside) << "a reference outside the copied tree stays";
    EXPECT_FLOAT_EQ(hc->limits.low, -2);
    // Assets are shared, not copied, so both holders point at the same template.
    EXPECT_EQ(hc->spawn, h->spawn);
    // The rig stands at (1, 2) under a group at x = 5, so both must be at (6, 2) in world space,
    // although Instantiate was given no parent.
    Vec3 a = rig->GetTransform().Position(), b = copy->GetTransform().Position();
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(Quat::Angle(rig->GetTransform().Rotation(), copy->GetTransform().Rotation()), 0, 1e-3f);
}

}  // namespace
