/*
 * Checks how a strip of background tiles answers requests to show a given or a random background.
 * SetUp writes small resource files to a temporary directory and loads an empty scene; Make then
 * writes the strip's template with the list a test wants and instantiates it. Requests are raised
 * on static events rather than on the component, so the strip must exist and be active before one
 * is raised. The tests then read its tiles, its size and the one material the tiles share.
 */
#include <gtest/gtest.h>

#include <string>

#include "levels/Backgrounds.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "platform/render/SpriteRenderer.h"
#include "support/TestSupport.h"

using Root::Scripts::Levels::BackgroundData;
using Root::Scripts::Levels::Backgrounds;

namespace {

// The start of a PNG file: enough for its size to be read.
std::string PngHeader(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // The explicit lengths keep the zero bytes; from the bare literal the string would end at the
    // first of them. The 13 stated here is two 4-byte sizes plus the five bytes added last.
    s += std::string("\0\0\0\x0d", 4) + "IHDR";
    // Sizes go in with the high byte first: 2048 becomes 00 00 08 00.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
    s += std::string("\x08\x06\0\0\0", 5);
    return s;
}

class BackgroundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.Write("backgrounds/textures/Tall.png", PngHeader(512, 2048));
        dir_.Write("backgrounds/Tall.json",
                   R"({"id": "Tall", "texture": "backgrounds/textures/Tall", "color": [1, 0.5, 0.5, 1]})");
        dir_.Write("backgrounds/Plain.json", R"({"id": "Plain", "color": [0.2, 0.4, 0.6, 1]})");
        dir_.Write("backgrounds/Other.json", R"({"id": "Other", "color": [1, 1, 1, 1]})");
        dir_.Write("materials/Background.json", R"({"color": "#ffffff"})");
        dir_.Write("templates/Tile.json", R"({"name": "Tile", "components": [{"type": "SpriteRenderer"}]})");
        hoptest::LoadEmptyScene(dir_);
        // This id is static and outlives a test, so one left by an earlier test would influence
        // the random choice.
        Backgrounds::CurrBackgroundId.clear();
    }
    void TearDown() override { hop::Engine::Reset(); }

    // The list is JSON array text and goes into the template as it is. The strip belongs to the
    // scene, so the caller does not free it; the result is null if the template could not be
    // instantiated.
    Backgrounds* Make(const std::string& list, int tiles = 4) {
        dir_.Write("templates/Backgrounds.json", R"({"name": "Backgrounds", "components": [{"type": "Backgrounds",
            "backgroundPrefab": "templates/Tile", "backgroundMaterial": "materials/Background",
            "textureAmount": )" + std::to_string(tiles) +
                                                     R"(, "backgroundDataList": )" + list + "}]}");
        hop::GameObject* g = hop::Instantiate(hop::Resources::Load<hop::Template>("templates/Backgrounds"));
        return g ? g->GetComponent<Backgrounds>() : nullptr;
    }
    // The caller holds the result while its raw pointer is in use; passed straight into Raise, the
    // temporary lives until that call returns.
    static std::shared_ptr<BackgroundData> Data(const char* name) {
        return hop::Resources::Load<BackgroundData>(std::string("backgrounds/") + name);
    }
    hoptest::TempDir dir_;
};

TEST_F(BackgroundsTest, TilesTakeTheirSizeFromTheTexturesPixelsAndStackUpward) {
    Backgrounds* bg = Make(R"(["backgrounds/Tall", "backgrounds/Plain"])");
    ASSERT_NE(bg, nullptr);
    auto tall = Data("Tall");
    Backgrounds::Set.Raise(tall.get());

    ASSERT_EQ(bg->Tiles().size(), 4u);
    // The width is pixels / 1000 and the height pixels / 100: 512 gives 0.512 and 2048 gives
    // 20.48.
    EXPECT_FLOAT_EQ(bg->Width(), 0.512f);
    EXPECT_FLOAT_EQ(bg->Height(), 20.48f);
    for (size_t i = 0; i < 4; ++i) {
        ASSERT_NE(dynamic_cast<hop::SpriteRenderer*>(bg->Tiles()[i].Get()), nullptr);
        hop::Transform& t = bg->Tiles()[i]->GetTransform();
        EXPECT_EQ(t.Parent(), &bg->GetTransform());
        // Tile i stands i heights above the first: 0, 20.48, 40.96 and 61.44, so the tiles meet
        // without gaps.
        EXPECT_NEAR(t.LocalPosition().y, 20.48f * static_cast<float>(i), 1e-4f) << i;
        EXPECT_EQ(t.LocalScale(), (hop::Vec3{0.512f, 20.48f, 1}));
        // All tiles share the strip's material, which is why one change of texture and colour
        // repaints the whole strip.
        EXPECT_EQ(bg->Tiles()[i]->GetMaterial(), bg->backgroundMaterial);
    }
    EXPECT_EQ(bg->backgroundMaterial->MainTexture(), tall->texture);
    EXPECT_EQ(bg->backgroundMaterial->Color(), (hop::Color{1, 0.5f, 0.5f, 1}));

    // Without a texture: sized as 1024 x 1024 pixels, and the material's picture is cleared.
    Backgrounds::Set.Raise(Data("Plain").get());
    EXPECT_EQ(bg->Tiles().size(), 4u);  // the same tiles, reused
    // The same scaling applied to 1024 pixels: 1.024 wide and 10.24 high.
    EXPECT_FLOAT_EQ(bg->Width(), 1.024f);
    EXPECT_FLOAT_EQ(bg->Height(), 10.24f);
    EXPECT_EQ(bg->backgroundMaterial->MainTexture(), nullptr);
    EXPECT_EQ(bg->backgroundMaterial->Color(), (hop::Color{0.2f, 0.4f, 0.6f, 1}));
}

TEST_F(BackgroundsTest, AnAbsentBackgroundChangesNothing) {
    Backgrounds* bg = Make(R"(["backgrounds/Tall"])");
    Backgrounds::Set.Raise(nullptr);
    // Tiles are made on the first request that carries data, not when the strip is created, so a
    // null one leaves none.
    EXPECT_TRUE(bg->Tiles().empty());
    EXPECT_EQ(bg->GetTransform().ChildCount(), 0);
}

TEST_F(BackgroundsTest, RandomBackgroundsNeverRepeatTheOneInUse) {
    Backgrounds* bg = Make(R"(["backgrounds/Tall", "backgrounds/Plain", "backgrounds/Other"])");
    // Several seeds give different draws, and fixing them makes a failure repeatable. The current
    // id carries over from one round to the next.
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        hop::Random::InitState(seed);
        Backgrounds::SetRandom.Raise();
        std::string first = Backgrounds::CurrBackgroundId;
        EXPECT_FALSE(first.empty());
        Backgrounds::SetRandom.Raise();
        EXPECT_NE(Backgrounds::CurrBackgroundId, first);
        // The three backgrounds have different colours, so this shows that the material followed
        // the id and not just that the id changed.
        EXPECT_EQ(bg->backgroundMaterial->Color(),
                  Backgrounds::GetBackgroundDataById(Backgrounds::CurrBackgroundId)->color);
    }
}

TEST_F(BackgroundsTest, AListWithNoOtherIdKeepsTheCurrentBackground) {
    Make(R"(["backgrounds/Plain"])");
    // Makes the list's one entry the background in use, so there is nothing else to draw.
    Backgrounds::CurrBackgroundId = "Plain";
    Backgrounds::SetRandom.Raise();  // would redraw for ever
    EXPECT_EQ(Backgrounds::CurrBackgroundId, "Plain");
}

TEST_F(BackgroundsTest, ADisabledStripNoLongerHearsRequests) {
    Backgrounds* bg = Make(R"(["backgrounds/Tall"])");
    bg->GetGameObject()->SetActive(false);
    Backgrounds::Set.Raise(Data("Tall").get());
    // The strip has had no earlier request, so a single tile would mean it still heard this one.
    EXPECT_TRUE(bg->Tiles().empty());
}

}  // namespace
