/*
 * Checks that material properties set on a renderer are collected in a cached block and handed
 * over by a flush during the next frame. A set changes the cached block at once, FetchBlock reads
 * that block, and the renderer's own property block changes when RunFrames reaches the flush.
 * ResetBlock works the other way round: it takes the block off the renderer immediately but leaves
 * the cached values in place. The revision number of the renderer's block tells how many
 * hand-overs took place.
 */
#include <gtest/gtest.h>

#include "foundation/MaterialBlockLookup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/ShapeRenderer.h"
#include "support/TestSupport.h"

using namespace hop;
using Utility::RenderUtils::MaterialBlockLookup;

namespace {

class MaterialBlockLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        hoptest::LoadEmptyScene(dir_);
        obj_ = Engine::ActiveScene()->CreateObject("Tile");
        r_ = obj_->AddComponent<ShapeRenderer>();
    }
    void TearDown() override { Engine::Reset(); }
    static float FloatOf(const Renderer* r, int32_t id) {
        float v = -1;
        // A missing property is reported as a failure here, and the caller then receives -1, which
        // none of the tests expects.
        EXPECT_TRUE(r->PropertyBlock().GetFloat(id, v));
        return v;
    }
    hoptest::TempDir dir_;
    GameObject* obj_ = nullptr;
    ShapeRenderer* r_ = nullptr;
    const int32_t glow_ = Shader::PropertyToID("_Glow");
    const int32_t fade_ = Shader::PropertyToID("_Fade");
};

TEST_F(MaterialBlockLookupTest, SetsWithinAFrameReachTheRendererInOneHandOverAtTheFlush) {
    ShapeRenderer* other = Engine::ActiveScene()->CreateObject("Other")->AddComponent<ShapeRenderer>();
    const int64_t before = r_->PropertyBlockRevision();
    MaterialBlockLookup::SetFloat(r_, glow_, 0.25f);
    MaterialBlockLookup::SetColor(std::vector<Renderer*>{r_, other}, Shader::kColor, Color{1, 0, 0, 1});
    // Cached at once, handed over only by the flush.
    Color cached;
    EXPECT_TRUE(MaterialBlockLookup::FetchBlock(r_)->GetColor(Shader::kColor, cached));
    EXPECT_FALSE(r_->HasPropertyBlock());

    hoptest::RunFrames(1);
    // Two properties were set on r_, yet the revision rises by one, since both travel in the same
    // block.
    EXPECT_EQ(r_->PropertyBlockRevision(), before + 1);
    EXPECT_EQ(FloatOf(r_, glow_), 0.25f);
    EXPECT_EQ(r_->MaterialColor(), (Color{1, 0, 0, 1}));
    EXPECT_EQ(other->MaterialColor(), (Color{1, 0, 0, 1}));

    hoptest::RunFrames(3);  // nothing queued, nothing handed over
    EXPECT_EQ(r_->PropertyBlockRevision(), before + 1);
}

TEST_F(MaterialBlockLookupTest, RendererRemovedBeforeTheFlushHasItsBlockClearedQuietly) {
    hoptest::LogCapture log;
    MaterialBlockLookup::SetFloat(r_, glow_, 1.0f);
    // Holding the block keeps it readable after its renderer is destroyed, so the clearing can be
    // observed.
    MaterialBlockLookup::Block block = MaterialBlockLookup::FetchBlock(r_);
    ASSERT_FALSE(block->IsEmpty());
    Destroy(obj_);
    hoptest::RunFrames(2);
    EXPECT_TRUE(block->IsEmpty());
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(MaterialBlockLookupTest, SetAfterResetBringsBackEveryEarlierValue) {
    MaterialBlockLookup::SetFloat(r_, glow_, 0.5f);
    hoptest::RunFrames(1);
    MaterialBlockLookup::ResetBlock({r_});
    EXPECT_FALSE(r_->HasPropertyBlock());  // removed at once
    EXPECT_EQ(r_->MaterialColor(), Color::White());

    // Setting _Fade queues the whole cached block, which still contains _Glow from before the
    // reset.
    MaterialBlockLookup::SetFloat(r_, fade_, 0.75f);
    hoptest::RunFrames(1);
    ASSERT_TRUE(r_->HasPropertyBlock());
    EXPECT_EQ(FloatOf(r_, glow_), 0.5f);
    EXPECT_EQ(FloatOf(r_, fade_), 0.75f);
}

TEST_F(MaterialBlockLookupTest, ResetWithAQueuedSetIsUndoneByTheNextFlush) {
    MaterialBlockLookup::SetColor(r_, Shader::kColor, Color{0, 0, 1, 1});
    // The reset doesn't cancel the queued hand-over, so the colour arrives with the next frame.
    MaterialBlockLookup::ResetBlock({r_});
    EXPECT_FALSE(r_->HasPropertyBlock());
    hoptest::RunFrames(1);
    EXPECT_EQ(r_->MaterialColor(), (Color{0, 0, 1, 1}));
}

TEST_F(MaterialBlockLookupTest, FetchBlockOfAnUnknownRendererIsNewAndNotStored) {
    MaterialBlockLookup::Block a = MaterialBlockLookup::FetchBlock(r_);
    EXPECT_TRUE(a->IsEmpty());
    // This writes to a block that the lookup doesn't hold, so the next fetch returns another empty
    // one.
    a->SetFloat(glow_, 3);
    EXPECT_TRUE(MaterialBlockLookup::FetchBlock(r_)->IsEmpty());
}

}  // namespace
