// The UI through the real SDL drawing: drawn over the world, at its place on the letterboxed screen.
#include <SDL2/SDL.h>

#include "UiFixture.h"
#include "platform/graphics/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShapeRenderer.h"

using namespace hop;

namespace {

class UiRenderTest : public uitest::UiFixture {};

TEST_F(UiRenderTest, CanvasIsDrawnOverTheWorldWithItsFill) {
    Scene* s = Engine::ActiveScene();
    GameObject* cam = s->CreateObject("Camera");
    cam->GetTransform().SetPosition({0, 0, -10});
    auto* c = cam->AddComponent<Camera>();
    c->orthographicSize = 5;
    c->backgroundColor = Color::Black();
    auto* box = s->CreateObject("Box")->AddComponent<ShapeRenderer>();
    box->shape = ShapeKind::Box;
    box->size = {4, 4};
    box->fillColor = {1, 0, 0, 1};

    GameObject* canvas = NewCanvas("Canvas");
    NewImage("Green", canvas, {}, {200, 200})->color = {0, 1, 0, 1};
    // A 400-wide bar along the bottom, filled from the left to a half.
    Image* bar = NewImage("Bar", canvas, {0, -800}, {400, 100});
    bar->color = {0, 0, 1, 1};
    bar->imageType = ImageType::Filled;
    bar->fillAmount = 0.5f;

    // 540 x 960 drawable: half the reference size.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ABGR8888);
    ASSERT_NE(target, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    ASSERT_NE(r, nullptr);
    RenderSystem::Draw(r, {0, 0, 540, 960});
    SDL_RenderPresent(r);
    auto at = [&](int x, int y) {  // reference pixels, y up
        int px = x / 2, py = (1920 - y) / 2;
        uint32_t v = static_cast<uint32_t*>(target->pixels)[py * target->pitch / 4 + px];
        return std::string(1, (v & 0xff) > 128 ? 'r' : '-') + ((v >> 8 & 0xff) > 128 ? 'g' : '-') +
               ((v >> 16 & 0xff) > 128 ? 'b' : '-');
    };
    EXPECT_EQ(at(540, 960), "-g-");   // UI over the world
    EXPECT_EQ(at(540, 1200), "r--");  // the world around it
    EXPECT_EQ(at(400, 160), "--b");   // the filled half of the bar
    EXPECT_EQ(at(700, 160), "---");   // the empty half
    RenderSystem::ReleaseCaches(r);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}

}  // namespace
