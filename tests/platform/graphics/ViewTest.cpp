/*
 * Checks the mappings between window points, world points and the 1080 x 1920 reference screen.
 * The letterbox tests call the viewport and view functions directly with plain numbers; the camera
 * tests load an empty scene, because Camera::Main chooses among the cameras of the active scene.
 * Window points count y down from the top, while reference pixels count it up from the bottom, so
 * the expected values are flipped.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/View.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// Orthographic size the game's camera takes for the 1080 x 1920 reference screen (640 design pixels
// at 100 pixels per unit).
constexpr float kGameOrthoSize = 5.69f;

TEST(LetterboxTest, KeepsTheVisibleWidthAndAspectAtAnyWindowShape) {
    struct Case {
        int w, h;
    };
    for (Case c : {Case{540, 960}, {1080, 1920}, {1920, 1080}, {1000, 1000}, {600, 1400}, {333, 777}, {2560, 1440}}) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Viewport v = LetterboxViewport(c.w, c.h, 1080, 1920);
        // Fills one side, centred, 9:16 to the pixel.
        EXPECT_TRUE(v.w == c.w || v.h == c.h);
        // Zero for an exact 9:16 area. Whole pixels may miss it: a 1000 x 1000 window wants a
        // width of 562.5, and 562 * 16 - 1000 * 9 = -8.
        EXPECT_LE(std::abs(v.w * 16 - v.h * 9), 16);
        // The two bars may differ by one pixel when the space left over is odd.
        EXPECT_LE(std::abs(v.x - (c.w - v.x - v.w)), 1);
        EXPECT_LE(std::abs(v.y - (c.h - v.y - v.h)), 1);
        // The visible height is 2 * 5.69 = 11.38 units, so the width is 11.38 * 9 / 16, about 6.4,
        // centred on the view's x of 2.
        CameraView view = CameraView::Make({2, 7}, kGameOrthoSize, v);
        float left = view.PixelToWorld({float(v.x), float(v.y)}).x;
        float right = view.PixelToWorld({float(v.x + v.w), float(v.y)}).x;
        EXPECT_NEAR(right - left, 6.4f, 0.01f);
        EXPECT_NEAR((left + right) / 2, 2.0f, 1e-3f);
    }
}

TEST(LetterboxTest, WindowPointsMapToReferencePixelsThroughHighDpiAndBars) {
    // ww and wh are the window's size, in the units of the point; dw and dh are the drawable's
    // size in pixels, which is larger on a high-DPI screen.
    struct Case {
        int ww, wh, dw, dh;
        Vec2 point, expected;
    };
    // The bars follow from the 9:16 area: 960 high leaves (1000 - 540) / 2 = 230 at each side, and
    // 540 wide leaves (1200 - 960) / 2 = 120 above and below.
    const Case cases[] = {
        {540, 960, 540, 960, {0, 0}, {0, 1920}},         // top-left corner
        {540, 960, 1080, 1920, {270, 480}, {540, 960}},  // 2x drawable: the centre stays the centre
        {540, 960, 1080, 1920, {540, 960}, {1080, 0}},   // bottom-right corner
        {1000, 960, 1000, 960, {230, 0}, {0, 1920}},     // side bars: the game area starts at 230
        {1000, 960, 1000, 960, {500, 960}, {540, 0}},
        {960, 540, 1920, 1080, {480, 270}, {540, 960}},   // landscape, high-DPI
        {540, 1200, 540, 1200, {270, 120}, {540, 1920}},  // bars above and below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh << " drawable " << c.dw << "x" << c.dh);
        Vec2 r = WindowToReference(c.point.x, c.point.y, c.ww, c.wh, c.dw, c.dh, 1080, 1920);
        EXPECT_NEAR(r.x, c.expected.x, 2.0f);
        EXPECT_NEAR(r.y, c.expected.y, 2.0f);
    }
}

class CameraMappingTest : public ::testing::Test {
protected:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override { Engine::Reset(); }
    Camera* MakeCamera(const char* name, Vec3 at) {
        GameObject* o = Engine::ActiveScene()->CreateObject(name);
        o->GetTransform().SetPosition(at);
        return o->AddComponent<Camera>();
    }
    hoptest::TempDir dir_;
};

TEST_F(CameraMappingTest, MainIsTheFirstFlaggedCameraOrElseTheFirst) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* a = MakeCamera("A", {});
    Camera* b = MakeCamera("B", {});
    EXPECT_EQ(Camera::Main(), a);
    b->main = true;
    EXPECT_EQ(Camera::Main(), b);
    // The flag stays set on B, but an inactive camera is passed over, so the choice falls back to
    // A.
    b->GetGameObject()->SetActive(false);
    EXPECT_EQ(Camera::Main(), a);
    // A is gone for Main at once, with no frame run in between, and B is still inactive, so there
    // is no camera left.
    Destroy(a->GetGameObject());
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraMappingTest, ScreenPointsAreReferencePixelsFromTheBottomLeft) {
    Camera* cam = MakeCamera("Cam", {1, 10, -10});
    cam->SetOrthographicSize(kGameOrthoSize);
    struct Case {
        Vec3 world, screen;
    };
    // Half the view is 3.2 units wide and 5.69 high, so the second and third cases are opposite
    // corners. Screen z is the distance from the camera at z = -10: world z 5 gives 15.
    const Case cases[] = {
        {{1, 10, 0}, {540, 960, 10}},
        {{1 - 3.2f, 10 - kGameOrthoSize, 0}, {0, 0, 10}},
        {{1 + 3.2f, 10 + kGameOrthoSize, 5}, {1080, 1920, 15}},
    };
    for (const Case& c : cases) {
        Vec3 s = cam->WorldToScreenPoint(c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1.5f);
        EXPECT_NEAR(s.y, c.screen.y, 1.5f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-4f);
        // The depth in s.z is what lets the way back recover the world z.
        Vec3 back = cam->ScreenToWorldPoint(s);
        EXPECT_NEAR(back.x, c.world.x, 1e-3f);
        EXPECT_NEAR(back.y, c.world.y, 1e-3f);
        EXPECT_NEAR(back.z, c.world.z, 1e-3f);
    }
}

}  // namespace
