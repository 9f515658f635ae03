/*
 * Loads the real main scene at its first level, lets it run for 40 frames, draws it offscreen to a
 * PNG and reads the colours back from the picture. World positions of the ball and of a rope are
 * turned into pixels with the camera view for the same picture size, so the test fails if either
 * the drawing or the mapping is off. The layers and the level number are set before the scene is
 * loaded.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ball/Player.h"
#include "core/PlayerProfile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/render/FrameCapture.h"
#include "platform/rope/Rope.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

constexpr int kW = 540, kH = 960;

struct Rgb {
    int r, g, b;
    // An order by red, then green, then blue, which std::set needs to tell colours apart.
    bool operator<(const Rgb& o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
};

// Expects four bytes a pixel in the order red, green, blue, and a point inside the picture. Rows
// are found by the pitch, since a surface may pad them.
Rgb PixelAt(SDL_Surface* s, Vec2 p) {
    int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    auto* px = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return {px[0], px[1], px[2]};
}

class GameScreenshotTest : public ::testing::Test {
protected:
    void TearDown() override { Engine::Reset(); }
    hoptest::TempDir dir_;
};

// Level 1 at rest, drawn offscreen as --screenshot draws it: a picture, with the ball and the start
// trampoline's rope in their colours where the game has them.
TEST_F(GameScreenshotTest, LevelOneShowsTheBallAndTheRopeWhereTheyAre) {
    hoptest::ResetEngine();
    std::string text, error;
    Json project;
    ASSERT_TRUE(ReadTextFile(Resources::FilePath("project", ".json"), text));
    ASSERT_TRUE(ParseJson(text, project, error)) << error;
    Layers::Set(project.at("layers").get<std::vector<std::string>>());
    Root::Scripts::PlayerProfile::SetCurrentLevel(1);
    Engine::LoadScene("scenes/Main");
    ASSERT_NE(Engine::ActiveScene(), nullptr) << Engine::SceneError();
    hoptest::RunFrames(40);

    const std::string file = dir_.File("level1.png");
    ASSERT_TRUE(FrameCapture::RenderOffscreenPng(kW, kH, file));
    SDL_Surface* loaded = IMG_Load(file.c_str());
    ASSERT_NE(loaded, nullptr);
    // A PNG may load in another pixel layout; this one puts red first in memory on little-endian
    // machines, as PixelAt reads it.
    SDL_Surface* pic = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_EQ(pic->w, kW);

    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    // The letterboxed area keeps the game's screen shape within the picture, so the pixels match
    // what was drawn.
    CameraView view = camera->ViewFor(LetterboxViewport(kW, kH, Screen::Width(), Screen::Height()));

    auto* player = Root::Scripts::Character::Player::Instance();
    ASSERT_NE(player, nullptr);
    Vec3 ball = player->GetTransform().Position();
    Rgb b = PixelAt(pic, view.WorldToPixel(ball.xy()));
    EXPECT_GT(b.r, 170);
    EXPECT_LT(b.g, 110);
    EXPECT_LT(b.b, 110);

    // The rope under the ball, a quarter of the way from its left pin: the rope's yellow.
    const Rope* under = nullptr;
    std::vector<Rope*> ropes;
    Engine::ActiveScene()->FindAll(ropes);
    // Takes the rope nearest to the ball in height, and passes over ropes that have no particles
    // to sample.
    for (const Rope* r : ropes)
        if (!r->Particles().empty() &&
            (!under || std::abs(r->Position().y - ball.y) < std::abs(under->Position().y - ball.y)))
            under = r;
    ASSERT_NE(under, nullptr);
    const auto& p = under->Particles();
    Rgb rope = PixelAt(pic, view.WorldToPixel(p[p.size() / 4].xy()));
    EXPECT_GT(rope.r, 220);
    EXPECT_GT(rope.g, 160);
    EXPECT_LT(rope.b, 110);

    // Not blank: a coarse grid finds the many colours of backgrounds, walls and items.
    std::set<Rgb> colours;
    // Samples 24 rows of 14 points, 336 in all, of which more than 40 must differ.
    for (int y = 10; y < kH; y += 40)
        for (int x = 10; x < kW; x += 40) colours.insert(PixelAt(pic, {float(x), float(y)}));
    EXPECT_GT(colours.size(), 40u);
    SDL_FreeSurface(pic);
}

}  // namespace
