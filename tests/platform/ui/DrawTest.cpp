/*
 * Checks what the UI hands to a painter: the outline of a filled image, the order of the drawing
 * calls, and their alpha, scale and position. The fill table calls Image::Shape directly, with no
 * scene around it. The other tests build canvases and run UiSystem::Draw into a RecordingPainter,
 * which turns calls into short strings that are compared as one list, so a missing, extra or
 * misplaced call fails as well as a wrong number. One test uses Walk instead, to change the
 * graphics while they are being visited.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiSystem.h"

using namespace hop;

namespace {

struct FillCase {
    const char* what;
    ImageType type;
    FillMethod method;
    // What the number means depends on the method: in the table 0 is the left and 1 the right for
    // horizontal, 1 the top for vertical, and 0 the bottom, 2 the top and 3 the left for radial.
    int32_t origin;
    bool clockwise;
    float amount;
    // The order of the points counts. A radial shape starts at the centre, then has the point
    // where the sweep begins, the corners it passes and the point where it ends.
    std::vector<Vec2> expected;  // in a 100 x 100 rectangle at the origin
};

// For example, a quarter sweep clockwise from the top goes from (50, 100) past the corner (100,
// 100) to (100, 50), four points with the centre. The eighth from the left ends exactly on the
// corner (0, 100), which must appear once, so it has three.
const FillCase kFillCases[] = {
    {"simple ignores the fill",
     ImageType::Simple,
     FillMethod::Horizontal,
     0,
     true,
     0.3f,
     {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
    {"horizontal from the left",
     ImageType::Filled,
     FillMethod::Horizontal,
     0,
     true,
     0.25f,
     {{0, 0}, {25, 0}, {25, 100}, {0, 100}}},
    {"horizontal from the right",
     ImageType::Filled,
     FillMethod::Horizontal,
     1,
     true,
     0.25f,
     {{75, 0}, {100, 0}, {100, 100}, {75, 100}}},
    {"vertical from the top",
     ImageType::Filled,
     FillMethod::Vertical,
     1,
     true,
     0.5f,
     {{0, 50}, {100, 50}, {100, 100}, {0, 100}}},
    {"amount above 1 is full",
     ImageType::Filled,
     FillMethod::Vertical,
     0,
     true,
     1.5f,
     {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
    {"empty", ImageType::Filled, FillMethod::Horizontal, 0, true, 0, {}},
    {"radial quarter from the top, clockwise",
     ImageType::Filled,
     FillMethod::Radial360,
     2,
     true,
     0.25f,
     {{50, 50}, {50, 100}, {100, 100}, {100, 50}}},
    {"radial half from the bottom, counter-clockwise",
     ImageType::Filled,
     FillMethod::Radial360,
     0,
     false,
     0.5f,
     {{50, 50}, {50, 0}, {100, 0}, {100, 100}, {50, 100}}},
    {"radial eighth from the left, clockwise",
     ImageType::Filled,
     FillMethod::Radial360,
     3,
     true,
     0.125f,
     {{50, 50}, {0, 50}, {0, 100}}},
};

class FillTable : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTable, VisibleShape) {
    const FillCase& c = GetParam();
    Image img;
    img.imageType = c.type;
    img.fillMethod = c.method;
    img.fillOrigin = c.origin;
    img.fillClockwise = c.clockwise;
    img.fillAmount = c.amount;
    UiFan fan = img.Shape({{0, 0}, {100, 100}});
    // Must stop the test on a mismatch, because the loop indexes expected up to fan.count and
    // could read past its end. The empty fill has no points and ends with this check.
    ASSERT_EQ(fan.count, static_cast<int>(c.expected.size())) << c.what;
    for (int i = 0; i < fan.count; ++i) {
        EXPECT_NEAR(fan.points[i].x, c.expected[static_cast<size_t>(i)].x, 1e-3f) << c.what << " point " << i;
        EXPECT_NEAR(fan.points[i].y, c.expected[static_cast<size_t>(i)].y, 1e-3f) << c.what << " point " << i;
        // The rectangle is 100 wide from 0, so u is x / 100: a fill of 0.25 from the left ends at
        // u = 0.25. The picture is cut off, not squeezed into the visible part.
        EXPECT_NEAR(fan.uvs[i].x, fan.points[i].x / 100, 1e-5f) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FillTable, ::testing::ValuesIn(kFillCases));

// Records each drawing call as "kind name-of-first-point alpha".
class RecordingPainter : public UiPainter {
public:
    std::vector<std::string> calls;
    // The full outline of the latest polygon or picture, for tests that need more than the first
    // point kept in calls; Label leaves it alone.
    std::vector<Vec2> lastPoints;
    void Polygon(const Vec2* points, int n, Color color) override { Note("polygon", points, n, color); }
    void TexturedFan(const Vec2* points, const Vec2*, int n, const Texture&, Color color) override {
        Note("picture", points, n, color);
    }
    void Label(uint64_t, const std::string& text, const Font&, float fontSize, TextAnchor, const UiRect& box,
               Color color) override {
        char buf[128];
        // %g prints at most six significant digits, so 0.25 reads as "0.25" and tiny float errors
        // don't break the comparison of strings.
        std::snprintf(buf, sizeof buf, "text %s %g %g (%g,%g)", text.c_str(), fontSize, color.a, box.min.x, box.min.y);
        calls.push_back(buf);
    }

private:
    // Reads points[0], so n must be at least 1. The points are copied because the array belongs to
    // the caller.
    void Note(const char* kind, const Vec2* points, int n, Color color) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "%s %d %g (%g,%g)", kind, n, color.a, points[0].x, points[0].y);
        calls.push_back(buf);
        lastPoints.assign(points, points + n);
    }
};

class DrawTest : public uitest::UiFixture {};

TEST_F(DrawTest, CanvasesInSortOrderChildrenOverParentsGroupAlphaAndHiddenThingsSkipped) {
    // Created first but with the higher order, so its image must still be drawn last.
    GameObject* top = NewCanvas("Top", 1);
    GameObject* bottom = NewCanvas("Bottom", 0);
    NewImage("A", top, {0, 0}, {100, 100});
    Image* b = NewImage("B", bottom, {-440, -860}, {200, 200});  // bottom-left corner at (0, 0)
    b->GetGameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    Text* t = NewRect("T", b->GetGameObject(), {}, {200, 200})->AddComponent<Text>();
    t->text = "7";
    t->font = std::make_shared<Font>();
    t->fontSize = 40;
    t->color.a = 0.5f;
    // B spans (0, 0) to (200, 200), so doubling it about its centre (100, 100) puts its corner at
    // (-100, -100). The font size becomes 40 x 2 = 80, and the text's alpha is 0.5 from the group
    // times its own 0.5.
    b->GetTransform().SetLocalScale({2, 2, 1});  // text drawn at twice its size
    NewImage("Invisible", bottom, {}, {10, 10})->color.a = 0;
    GameObject* hidden = NewCanvas("Hidden", 5);
    NewImage("H", hidden, {}, {10, 10});
    hidden->GetComponent<Canvas>()->SetEnabled(false);

    RecordingPainter p;
    UiSystem::Instance().Draw(p);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"polygon 4 0.5 (-100,-100)", "text 7 80 0.25 (-100,-100)",
                                                 "polygon 4 1 (490,910)"}));
}

// An object's graphics are visited in their order on it, each only if it is still enabled when its turn
// comes (the visitor of the first turns off the third), whether they fit the walk's room or not.
TEST_F(DrawTest, AnObjectsGraphicsInTheirOrderEachIfStillEnabled) {
    for (int count : {4, 12}) {
        // Each count gets a scene of its own, so the graphics of the first round are not walked in
        // the second.
        SetUp();
        GameObject* o = NewRect("O", NewCanvas("Canvas"), {}, {100, 100});
        std::vector<Image*> images;
        for (int i = 0; i < count; ++i) {
            images.push_back(o->AddComponent<Image>());
            // The alpha doubles as a label: image i has (i + 1) / 100, so the recorded list tells
            // which images were visited and in what order.
            images.back()->color.a = static_cast<float>(i + 1) / 100;
        }
        images[1]->SetEnabled(false);
        struct Seen {
            Image* third;
            std::vector<float> alphas;
        } seen{images[2], {}};
        UiSystem::Instance().Walk(
            [](void* ctx, const UiVisit& v) {
                auto* s = static_cast<Seen*>(ctx);
                s->alphas.push_back(v.alpha);
                s->third->SetEnabled(false);
            },
            &seen);
        // Image 1 was off before the walk and image 2 is turned off by the first visit, so 0.02
        // and 0.03 are missing; four images give 0.01 and 0.04.
        std::vector<float> expected = {0.01f};
        for (int i = 3; i < count; ++i) expected.push_back(static_cast<float>(i + 1) / 100);
        EXPECT_EQ(seen.alphas, expected) << count << " graphics";
        TearDown();
    }
}

TEST_F(DrawTest, TextShadowGoesUnderTheTextOffsetByItsScaleAndFadesWithIt) {
    GameObject* canvas = NewCanvas("Canvas");
    GameObject* holder = NewRect("Holder", canvas, {}, {200, 200});
    holder->AddComponent<CanvasGroup>()->alpha = 0.5f;
    holder->GetTransform().SetLocalScale({2, 2, 1});
    Text* t = NewRect("T", holder, {}, {100, 100})->AddComponent<Text>();
    t->text = "Go";
    t->font = std::make_shared<Font>();
    t->fontSize = 40;
    t->shadowColor = {0, 0, 0, 0.4f};
    t->shadowOffset = {3, -5};
    RecordingPainter p;
    UiSystem::Instance().Draw(p);
    // The text box is 100 x 2 = 200 wide around (540, 960), so it starts at (440, 860). The shadow
    // comes first, moved by (3, -5) x 2 = (6, -10), and its alpha is 0.4 x 0.5 = 0.2.
    EXPECT_EQ(p.calls, (std::vector<std::string>{"text Go 80 0.2 (446,850)", "text Go 80 0.5 (440,860)"}));

    t->shadowColor.a = 0;  // no shadow
    p.calls.clear();
    UiSystem::Instance().Draw(p);
    EXPECT_EQ(p.calls, (std::vector<std::string>{"text Go 80 0.5 (440,860)"}));
}

TEST_F(DrawTest, PreservedAspectFitsThePictureAroundThePivot) {
    GameObject* canvas = NewCanvas("Canvas");
    Image* img = NewImage("Icon", canvas, {}, {200, 200});
    img->sprite = Texture::FromPixels(4, 2, std::vector<uint32_t>(8, 0xffffffffu));
    img->preserveAspect = true;
    RecordingPainter p;
    UiSystem::Instance().Draw(p);
    ASSERT_EQ(p.calls.size(), 1u);
    // A 4 x 2 picture is twice as wide as high, so in 200 x 200 it keeps the width and gets a
    // height of 100, from 910 to 1010 around the pivot at y = 960.
    EXPECT_EQ(p.lastPoints, (std::vector<Vec2>{{440, 910}, {640, 910}, {640, 1010}, {440, 1010}}));

    img->SetNativeSize();
    EXPECT_EQ(img->GetGameObject()->GetComponent<RectTransform>()->Size(), (Vec2{4, 2}));
}

}  // namespace
