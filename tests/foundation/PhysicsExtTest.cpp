/*
 * Checks a line cast that writes its hits into an array supplied by the caller and returns their
 * number. The fixture places three boxes along the x axis, and a table of segments and layer masks
 * lists the boxes expected for each, nearest to the start first. The same array serves the whole
 * table, so entries at or beyond the returned count may be left from an earlier case and must not
 * be read.
 */
#include <gtest/gtest.h>

#include <array>

#include "foundation/PhysicsExt.h"
#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "support/TestSupport.h"

using Utility::PhysicsExt;

namespace {

class PhysicsExtTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        // Unit boxes at x = 2, 4, 6 on layers 1, 2, 1.
        const int layers[] = {1, 2, 1};
        for (int i = 0; i < 3; ++i) {
            hop::GameObject* o = hop::Engine::ActiveScene()->CreateObject("Box" + std::to_string(i));
            o->SetLayer(layers[i]);
            // A unit box reaches half a unit to either side, so the boxes cover x from 1.5 to 2.5,
            // 3.5 to 4.5 and 5.5 to 6.5. A segment ending at 4.2 therefore enters the second box,
            // and one ending at 3.2 doesn't.
            o->GetTransform().SetPosition({2.0f * static_cast<float>(i + 1), 0, 0});
            boxes[i] = o->AddComponent<hop::BoxCollider>();
        }
        hoptest::RunFrames(1, 0.02f);
    }
    void TearDown() override { hop::Engine::Reset(); }
    hoptest::TempDir dir_;
    hop::BoxCollider* boxes[3] = {};
};

TEST_F(PhysicsExtTest, LinecastHitsMaskedCollidersWithinTheSegmentIntoTheCallersArray) {
    std::array<hop::RaycastHit, 4> hits{};
    const struct {
        hop::Vec3 a, b;
        uint32_t mask;
        std::vector<int> boxes;  // nearest first
    } cases[] = {
        {{0, 0, 0}, {10, 0, 0}, hop::kAllLayers, {0, 1, 2}},
        {{0, 0, 0}, {10, 0, 0}, 1u << 1, {0, 2}},
        {{0, 0, 0}, {10, 0, 0}, 1u << 2, {1}},
        {{0, 0, 0}, {4.2f, 0, 0}, hop::kAllLayers, {0, 1}},  // ends inside the second box
        {{0, 0, 0}, {3.2f, 0, 0}, hop::kAllLayers, {0}},     // stops short of the second
        {{0, 3, 0}, {10, 3, 0}, hop::kAllLayers, {}},
        {{10, 0, 0}, {0, 0, 0}, hop::kAllLayers, {2, 1, 0}},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.a.x << "," << tc.a.y << " -> " << tc.b.x << " mask " << tc.mask);
        const int32_t n = PhysicsExt::LinecastNonAlloc(tc.a, tc.b, hits, tc.mask);
        ASSERT_EQ(n, static_cast<int32_t>(tc.boxes.size()));
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(hits[static_cast<size_t>(i)].collider, boxes[tc.boxes[static_cast<size_t>(i)]]);
    }
    // Three boxes lie on this line but two slots are given, so the count stops at 2 and the
    // nearest two are kept.
    std::array<hop::RaycastHit, 2> small{};
    EXPECT_EQ(PhysicsExt::LinecastNonAlloc({0, 0, 0}, {10, 0, 0}, small, hop::kAllLayers), 2) << "at most the array";
    EXPECT_EQ(small[1].collider, boxes[1]);
}

}  // namespace
