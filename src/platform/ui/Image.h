#pragma once
// Image: a rectangle of colour, or a picture (a Texture: in data, the asset path of a PNG without
// extension, "sprites/Coin") tinted by the colour. A filled image shows only fillAmount (0..1) of itself:
//   Horizontal  fillOrigin 0 left, 1 right
//   Vertical    fillOrigin 0 bottom, 1 top
//   Radial360   fillOrigin 0 bottom, 1 right, 2 top, 3 left; swept clockwise unless fillClockwise is false
// preserveAspect fits the picture inside the rectangle without stretching it (centred on the pivot).
// The fill is drawn only; hit testing uses the whole rectangle.
// A sliced image (nine-slice) keeps border picture pixels of each edge at borderScale reference pixels
// per picture pixel and stretches only the middle, so one rounded picture fits buttons of any size.

#include <cstdint>
#include <memory>

#include "platform/engine/EnumNames.h"
#include "platform/graphics/Texture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace hop {

enum class ImageType : int32_t { Simple = 0, Filled = 1, Sliced = 2 };
enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial360 = 2 };

constexpr const char* kImageTypeNames[] = {"Simple", "Filled", "Sliced"};
static_assert(NamesEveryValue(kImageTypeNames, ImageType::Sliced));
constexpr std::span<const char* const> EnumNames(ImageType) { return kImageTypeNames; }

constexpr const char* kFillMethodNames[] = {"Horizontal", "Vertical", "Radial360"};
static_assert(NamesEveryValue(kFillMethodNames, FillMethod::Radial360));
constexpr std::span<const char* const> EnumNames(FillMethod) { return kFillMethodNames; }

// A convex-or-star-shaped polygon drawn as a triangle fan from points[0], with texture coordinates.
struct UiFan {
    static constexpr int kMaxPoints = 10;
    Vec2 points[kMaxPoints];
    Vec2 uvs[kMaxPoints];  // 0..1 across the picture, v up
    int count = 0;
};

class Image : public Graphic {
public:
    HOP_COMPONENT(Image)
    std::shared_ptr<Texture> sprite;  // null: plain colour
    ImageType imageType = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int32_t fillOrigin = 0;
    bool fillClockwise = true;
    float fillAmount = 1;
    bool preserveAspect = false;
    float border = 0;       // sliced: picture pixels kept at each edge
    float borderScale = 1;  // sliced: reference pixels per picture pixel of the border

    void SetSprite(std::shared_ptr<Texture> picture) { sprite = std::move(picture); }
    // The picture's size in pixels; zero when there is no picture or it cannot be read.
    Vec2 NativeSize() const;
    // Resizes the rectangle to the picture's size (nothing happens without a picture).
    void SetNativeSize();

    // The part of the screen rectangle the picture covers (preserveAspect applied).
    UiRect DrawRect(const UiRect& screenRect, Vec2 pivot) const;
    // The visible shape inside rect, after the fill.
    UiFan Shape(const UiRect& rect) const;
    // Sliced: the nine pieces inside rect (fewer where the border leaves no middle); returns the count.
    int Slices(const UiRect& rect, UiFan (&out)[9]) const;

    void Fields(FieldVisitor& v) override;
};

}  // namespace hop
