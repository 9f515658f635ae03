/*
 * Runs half-second tweens of fill, position and alpha through the engine loop and checks them
 * halfway and after their end, with one target destroyed in between.
 */
#include "UiFixture.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiTweens.h"

using namespace hop;

namespace {

class UiTweensTest : public uitest::UiFixture {
public:
    void TearDown() override {
        // Comes before the engine reset, so no tween is left running on objects of the old scene.
        Tweens::KillAll();
        UiFixture::TearDown();
    }
};

TEST_F(UiTweensTest, PropertiesReachTheirTargetsAndRemovedTargetsEndQuietly) {
    GameObject* canvas = NewCanvas("Canvas");
    Image* img = NewImage("Bar", canvas, {10, 20}, {100, 10});
    img->fillAmount = 0;
    auto* rt = img->GetGameObject()->GetComponent<RectTransform>();
    auto* group = canvas->AddComponent<CanvasGroup>();
    Image* doomed = NewImage("Doomed", canvas, {}, {10, 10});

    bool filled = false;
    UiTweens::FillAmount(*img, 0.75f, 0.5f).SetEase(Ease::Linear).OnComplete([&] { filled = true; });
    UiTweens::AnchorPos(*rt, {-30.4f, 80.6f}, 0.5f, true);
    UiTweens::Fade(*img, 0.25f, 0.5f);
    UiTweens::Fade(*group, 0, 0.5f);
    Tween gone = UiTweens::Fade(*doomed, 0, 0.5f);

    hoptest::RunFrames(15, 1.0f / 60);  // a quarter second
    // Linear, halfway: 0.75 * 0.25 / 0.5 = 0.375, with a tolerance just above one frame's step of
    // 0.025.
    EXPECT_NEAR(img->fillAmount, 0.375f, 0.03f);
    Destroy(doomed->GetGameObject());
    hoptest::RunFrames(20, 1.0f / 60);
    EXPECT_TRUE(filled);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.75f);
    // The true passed to AnchorPos gives whole numbers: -30.4 ends at -30 and 80.6 at 81.
    EXPECT_EQ(rt->AnchoredPosition(), (Vec2{-30, 81}));
    EXPECT_FLOAT_EQ(img->color.a, 0.25f);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(gone.IsActive());
}

}  // namespace
