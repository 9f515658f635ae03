/*
 * Exercises the engine helper functions: log prefixes, rotation, layer, colour and enum helpers,
 * component lookup, routine stopping, unique ids, small debug components, log macros and rectangle
 * insets. Tests that need objects use the EngineExtTest fixture, which loads an empty scene and
 * resets the engine afterwards, while the pure calculations run as plain tests without a scene.
 * The random generator is shared state, so tests that depend on its draws seed it first. Log
 * output is compared through a LogCapture, which has to exist before the call that logs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "foundation/C.h"
#include "foundation/DebugComponents.h"
#include "foundation/EngineExt.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Random.h"
#include "support/TestSupport.h"

using namespace Utility;

// The numbers have gaps so that a draw returning an index (0 to 2) or a number in between would
// not pass for a declared value.
enum class Fruit { Apple = 3, Pear = 7, Plum = 11 };
// The specialization lists the values that RandomEnumValue can draw from. It stands outside the
// unnamed namespace because a specialization must be declared in a scope that encloses Utility,
// and it must come before the first use with Fruit.
template <>
struct Utility::EnumValues<Fruit> {
    static constexpr std::array values{Fruit::Apple, Fruit::Pear, Fruit::Plum};
};

namespace {

class Marker : public hop::Component {
public:
    HOP_COMPONENT(Marker)
};

class EngineExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        scene = hop::Engine::ActiveScene();
    }
    void TearDown() override { hop::Engine::Reset(); }
    hoptest::TempDir dir_;
    hop::Scene* scene = nullptr;
};

TEST_F(EngineExtTest, ComponentNamePrefixAndNotAssignedLine) {
    hop::GameObject* o = scene->CreateObject("Pin 2");
    Marker* m = o->AddComponent<Marker>();
    // The prefix ends in a space, so a message can be appended directly, as the log line below
    // shows.
    EXPECT_EQ(EngineExt::ComponentName(*m), "Marker:: (Pin 2) ");
    hoptest::LogCapture log;
    EngineExt::ComponentNotAssigned(*m);
    EXPECT_EQ(log.Lines(), std::vector<std::string>{"error: Marker:: (Pin 2) Component not assigned in the inspector"});
}

TEST_F(EngineExtTest, DataAssetNameUsesTypeAndFileName) {
    struct Tuning : hop::Asset {};
    dir_.Write("data/Tuning_A.json", "{}");
    // The path is given without the .json ending, and the asset's name is the bare file name
    // without its folder, which is why the prefix below shows Tuning_A.
    auto asset = hop::Resources::Load<Tuning>("data/Tuning_A");
    ASSERT_TRUE(asset);
    EXPECT_EQ(EngineExt::DataAssetName(*asset), "Tuning:: (Tuning_A) ");
}

TEST(EngineExtMathTest, ClampXAxis) {
    // A rotation about x by a degrees, scaled by 2 (w = 2 cos(a/2)) to show the division by w.
    auto aboutX = [](float degrees) {
        // A quaternion holds the sine and cosine of half the angle, hence the factor 0.5.
        const float h = degrees * hop::kDeg2Rad * 0.5f;
        return hop::Quat(2 * std::sin(h), 0.2f, -0.4f, 2 * std::cos(h));
    };
    const struct {
        float angle, minX, maxX, want;
    } cases[] = {{30, -45, 45, 30}, {60, -45, 45, 45}, {-60, -45, 45, -45}, {10, 20, 45, 20}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.angle);
        const hop::Quat q = aboutX(tc.angle);
        const hop::Quat r = EngineExt::ClampXAxis(q, tc.minX, tc.maxX);
        // After division by w, x is the tangent of half the angle. For 60 degrees that is tan(30)
        // = 0.577, and the limit of 45 brings it down to tan(22.5) = 0.414. The y and z parts are
        // divided by w but not clamped, and w becomes 1, so the result isn't of unit length.
        EXPECT_NEAR(r.x, std::tan(tc.want * hop::kDeg2Rad * 0.5f), 1e-5f);
        EXPECT_NEAR(r.y, q.y / q.w, 1e-6f);
        EXPECT_NEAR(r.z, q.z / q.w, 1e-6f);
        EXPECT_EQ(r.w, 1.0f);
    }
}

TEST(EngineExtMathTest, LayerMasks) {
    EXPECT_TRUE(EngineExt::Contains(0b1010u, 1));
    EXPECT_FALSE(EngineExt::Contains(0b1010u, 2));
    EXPECT_TRUE(EngineExt::Contains(0b1010u, 35)) << "layer mod 32";
    EXPECT_TRUE(EngineExt::Contains(0x80000000u, 31));
    // With several bits set the highest one decides, so 6 (bits 1 and 2) gives 2. A float holds 24
    // significant bits, so 0xFFFFFFFF rounds up to 2^32 and gives 32. An empty mask has no layer
    // and gives INT32_MIN.
    const struct {
        uint32_t mask;
        int32_t layer;
    } cases[] = {{1u, 0},
                 {8u, 3},
                 {1u << 20, 20},
                 {0x80000000u, 31},
                 {6u, 2},
                 {0u, INT32_MIN},
                 {0x01FFFFFFu, 25} /* rounds up to 2^25 as a float */,
                 {0xFFFFFFFFu, 32}};
    for (const auto& tc : cases) EXPECT_EQ(EngineExt::MaskToLayer(tc.mask), tc.layer) << std::hex << tc.mask;
    for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(EngineExt::MaskToLayer(1u << bit), bit);
}

TEST(EngineExtMathTest, HexToColor) {
    const auto c = EngineExt::HexToColor("FF8000");
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, hop::Color(1.0f, 128 / 255.0f, 0.0f, 1.0f));
    // A single space beside a digit is accepted within a pair, so " f" reads as 0x0f and "b " as
    // 0x0b.
    const auto spaced = EngineExt::HexToColor(" fA0b ");  // pairs " f", "A0", "b "
    ASSERT_TRUE(spaced);
    EXPECT_EQ(*spaced, hop::Color(0x0f / 255.0f, 0xa0 / 255.0f, 0x0b / 255.0f, 1.0f));
    EXPECT_EQ(EngineExt::HexToColor("FF8000AA")->a, 1.0f) << "characters past six are ignored";
    // These fail for different reasons: "#F", "GG" and "0x" aren't hex pairs, "FF80" has fewer
    // than six characters, and "FF  00" contains a pair made of spaces alone.
    for (const char* bad : {"#FF8000", "FF80", "GG8000", "FF  00", "0xFF00"})
        EXPECT_FALSE(EngineExt::HexToColor(bad)) << bad;
}

TEST(EngineExtMathTest, MoveTowardsPerChannel) {
    // The step of 0.1 limits each channel separately: red and blue move by the full step in
    // opposite directions, green is just 0.05 away and lands on its target without passing it, and
    // alpha is already there.
    const hop::Color got = EngineExt::MoveTowards({0, 0.5f, 1, 1}, {1, 0.55f, 0, 1}, 0.1f);
    EXPECT_FLOAT_EQ(got.r, 0.1f);
    EXPECT_FLOAT_EQ(got.g, 0.55f);
    EXPECT_FLOAT_EQ(got.b, 0.9f);
    EXPECT_FLOAT_EQ(got.a, 1.0f);
}

TEST(EngineExtMathTest, RandomEnumValueDrawsOnlyDeclaredValues) {
    hop::Random::InitState(5);
    std::set<Fruit> seen;
    for (int i = 0; i < 300; ++i) seen.insert(EngineExt::RandomEnumValue<Fruit>());
    EXPECT_EQ(seen, (std::set<Fruit>{Fruit::Apple, Fruit::Pear, Fruit::Plum}));
}

TEST_F(EngineExtTest, IsActiveAndParentLookup) {
    hop::GameObject* root = scene->CreateObject("Root");
    hop::GameObject* mid = scene->CreateObject("Mid", &root->GetTransform());
    hop::GameObject* leaf = scene->CreateObject("Leaf", &mid->GetTransform());
    Marker* onRoot = root->AddComponent<Marker>();
    Marker* onMid = mid->AddComponent<Marker>();
    Marker* onLeaf = leaf->AddComponent<Marker>();
    EXPECT_EQ(EngineExt::GetComponentInParent<Marker>(*onLeaf, false), onLeaf);
    // Disabling a component leaves its object active, so the two IsActive overloads give different
    // answers here.
    onLeaf->SetEnabled(false);
    EXPECT_TRUE(EngineExt::IsActive(leaf));
    EXPECT_FALSE(EngineExt::IsActive(onLeaf)) << "disabled";
    EXPECT_TRUE(EngineExt::IsActive(onMid));

    hop::Destroy(onLeaf);
    // Leaf is a child of Mid, so it becomes inactive too although its own flag isn't touched.
    mid->SetActive(false);
    EXPECT_FALSE(EngineExt::IsActive(leaf)) << "inactive in the hierarchy";
    EXPECT_FALSE(EngineExt::IsActive(onMid));
    hop::Component* any = leaf->AddComponent<Marker>();
    hop::Destroy(any);
    EXPECT_FALSE(EngineExt::IsActive(any)) << "removed";
    // The search begins at the component's own object and climbs. Mid is inactive and passed over
    // unless the last argument is true, so Root's marker is found.
    EXPECT_EQ(EngineExt::GetComponentInParent<Marker>(*onMid, false), onRoot) << "inactive objects skipped";
    EXPECT_EQ(EngineExt::GetComponentInParent<Marker>(*onMid, true), onMid);
    EXPECT_EQ(EngineExt::GetComponentInParent<DebugEnabled>(*onMid, true), nullptr);
    // The cast gives the null pointer a type, which selects the overload for objects.
    EXPECT_FALSE(EngineExt::IsActive(static_cast<hop::GameObject*>(nullptr)));
}

TEST_F(EngineExtTest, AddAndGetAddComponent) {
    hop::GameObject* o = scene->CreateObject("O");
    Marker* m = EngineExt::AddComponent<Marker>(o->GetTransform());
    EXPECT_EQ(o->GetComponent<Marker>(), m);
    EXPECT_EQ(EngineExt::GetAddComponent<Marker>(*m), m);
    // O has no such component yet, so this call adds one, whereas the call above returned the
    // existing marker.
    DisableOnAwake* d = EngineExt::GetAddComponent<DisableOnAwake>(*o);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(o->GetComponent<DisableOnAwake>(), d);
}

class Ticker : public hop::Component {
public:
    HOP_COMPONENT(Ticker)
    int ticks = 0;
    hop::Routine Tick() {
        while (true) {
            // Counting before the wait means that the step run by StartRoutine counts as well: one
            // at the start and two frames make the 3 expected below.
            ++ticks;
            co_await hop::NextFrame{};
        }
    }
};

TEST_F(EngineExtTest, StopWithAbsentOrStaleHandle) {
    Ticker* h = scene->CreateObject("H")->AddComponent<Ticker>();
    hop::RoutineHandle none;
    EngineExt::Stop(none, h);
    hop::RoutineHandle running = h->StartRoutine(h->Tick());
    hoptest::RunFrames(2);
    EngineExt::Stop(running, h);
    hoptest::RunFrames(2);
    EXPECT_EQ(h->ticks, 3);
    // The handle still refers to the ended routine; stopping it again must be as harmless as
    // stopping the empty handle above.
    EngineExt::Stop(running, h);  // already stopped
}

TEST_F(EngineExtTest, UniqueIds) {
    hop::GameObject* o = scene->CreateObject("Coin");
    const std::string a = EngineExt::GenerateUniqueId(*o);
    const std::string b = EngineExt::GenerateUniqueId(*o);
    // The pattern is that of a random (version 4) UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    const std::regex guid("Coin_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(a, guid)) << a;
    EXPECT_NE(a, b);

    hop::Random::InitState(9);
    const int32_t drawn = hop::Random::Range(0, 2147483647);
    // Seeding again with the same number makes GenerateUniqueIdByName draw the value just read, so
    // the expected id can be computed.
    hop::Random::InitState(9);
    const std::string byName = EngineExt::GenerateUniqueIdByName(*o);
    // The sum is formed unsigned and then cast, so a large draw wraps to a negative number: 2 +
    // 2147483646 becomes -2147483648.
    const int32_t want = static_cast<int32_t>(o->Slot() + static_cast<uint32_t>(drawn));
    EXPECT_EQ(byName, "Coin_" + std::to_string(want));
}

TEST_F(EngineExtTest, SmallComponents) {
    hoptest::LogCapture log;
    hop::GameObject* hidden = scene->CreateObject("Hidden");
    hidden->AddComponent<DisableOnAwake>();
    EXPECT_FALSE(hidden->ActiveSelf());

    hop::GameObject* o = scene->CreateObject("Door");
    o->AddComponent<DebugEnabled>();
    // Adding DebugEnabled has already logged a line, but adding DebugDisabled logs nothing.
    // Switching the object off and on then yields one line each, three in all.
    o->AddComponent<DebugDisabled>();
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"info: Object Door enabled", "info: Disabled object Door",
                                                     "info: Object Door enabled"}));
}

TEST(CLogTest, DebugOnlyLinesAndUnevaluatedArguments) {
    hoptest::LogCapture log;
    int evaluated = 0;
    // The counter shows whether a macro evaluated its argument, which matters when that argument
    // is costly or has side effects.
    auto text = [&] {
        ++evaluated;
        return std::string("checked");
    };
    C_LOG(text());
    C_LOG_WARNING(text(), nullptr);
    C_LOG_ERROR(text());
    (void)text;  // unused where the helpers compile away
#if HOPLINE_DEBUG
    EXPECT_EQ(evaluated, 3);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"info: checked", "warning: checked", "error: checked"}));
#else
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(log.Lines().empty());
#endif
}

TEST_F(EngineExtTest, RectInsetsMoveOneEdgeEach) {
    hop::RectTransform* r = scene->CreateObject("Panel")->AddComponent<hop::RectTransform>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    // With the pivot off centre, a change of size moves opposite edges by different amounts, so a
    // setter that ignores the pivot would disturb the edge it should leave alone.
    r->pivot = {0.25f, 0.75f};
    r->sizeDelta = {-100, -200};
    r->SetAnchoredPosition({5, -7});
    const hop::UiRect parent{{0, 0}, {1080, 1920}};
    auto layout = [&] {
        return hop::RectTransform::LayoutIn(parent, r->anchorMin, r->anchorMax, r->pivot, r->AnchoredPosition(),
                                            r->sizeDelta);
    };
    const hop::UiRect before = layout();
    EngineExt::SetLeft(*r, 10);
    EXPECT_EQ(layout(), (hop::UiRect{{10, before.min.y}, before.max}));
    EngineExt::SetRight(*r, 20);
    EngineExt::SetTop(*r, 30);
    EngineExt::SetBottom(*r, 40);
    const hop::UiRect after = layout();
    EXPECT_FLOAT_EQ(after.min.x, 10);
    EXPECT_FLOAT_EQ(after.min.y, 40);
    // Right and top are insets from the parent's far edges: 1080 - 20 = 1060 and 1920 - 30 = 1890.
    // Left and bottom equal the coordinates because the parent starts at 0.
    EXPECT_FLOAT_EQ(after.max.x, 1060);
    EXPECT_FLOAT_EQ(after.max.y, 1890);
    EXPECT_EQ(r->pivot, hop::Vec2(0.25f, 0.75f));
}

}  // namespace
