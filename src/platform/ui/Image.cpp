/*
 * Computes the geometry of a picture: the rectangle it covers, the polygon left by a fill, or the
 * pieces of a sliced one. Nothing is drawn here; the results are rectangles and fans whose v runs
 * upwards like the screen's y. Shape and Slices take their rectangle as given, because fitting the
 * aspect is left to DrawRect.
 */
#include "platform/ui/Image.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"

namespace hop {

HOP_REGISTER_COMPONENT(Image);

Vec2 Image::NativeSize() const {
    if (!sprite) return {};
    return {static_cast<float>(sprite->Width()), static_cast<float>(sprite->Height())};
}

void Image::SetNativeSize() {
    Vec2 size = NativeSize();
    if (size.x <= 0 || size.y <= 0) return;
    if (auto* rt = GetGameObject()->GetComponent<RectTransform>()) rt->SetSize(size);
}

UiRect Image::DrawRect(const UiRect& r, Vec2 pivot) const {
    Vec2 native = preserveAspect ? NativeSize() : Vec2{};
    // A zero native size stands for preserveAspect being off as well as for a missing picture. The
    // test also keeps the divisions below away from zero.
    if (native.x <= 0 || native.y <= 0 || r.Width() <= 0 || r.Height() <= 0) return r;
    float aspect = native.x / native.y;
    Vec2 size = r.Size();
    // A square picture in a 200 x 100 rectangle compares 2 with 1, so the width drops to 100; a
    // rectangle narrower than the picture loses height instead.
    if (size.x / size.y > aspect) size.x = size.y * aspect;
    else size.y = size.x / aspect;
    // Keep the pivot where it is in the rectangle.
    Vec2 f{(pivot.x - r.min.x) / r.Width(), (pivot.y - r.min.y) / r.Height()};
    // With the pivot at the middle of that 200 x 100 rectangle f is (0.5, 0.5), and the 100 x 100
    // result sits 50 in from the left and right.
    Vec2 min{pivot.x - f.x * size.x, pivot.y - f.y * size.y};
    return {min, min + size};
}

namespace {

// The point is derived from uv, so a partial fill crops the picture instead of squeezing it. The
// capacity of the fan is not checked here; callers must stay within kMaxPoints.
void Add(UiFan& fan, const UiRect& r, Vec2 uv) {
    fan.uvs[fan.count] = uv;
    fan.points[fan.count] = {r.min.x + uv.x * r.Width(), r.min.y + uv.y * r.Height()};
    ++fan.count;
}

void Quad(UiFan& fan, const UiRect& r, float u0, float v0, float u1, float v1) {
    Add(fan, r, {u0, v0});
    Add(fan, r, {u1, v0});
    Add(fan, r, {u1, v1});
    Add(fan, r, {u0, v1});
}

// Where a ray from the centre of the unit square at angle a (degrees) leaves it.
Vec2 OnSquare(float degrees) {
    float a = degrees * kDeg2Rad;
    Vec2 d{std::cos(a), std::sin(a)};
    // Scales the direction until its larger component reaches 0.5, the distance from the centre to
    // an edge. At 45 degrees k is about 0.707 and the result is the corner (1, 1). The larger
    // component of a unit vector is never near zero, so the division holds.
    float k = 0.5f / std::max(std::fabs(d.x), std::fabs(d.y));
    return Vec2{0.5f, 0.5f} + d * k;
}

}  // namespace

UiFan Image::Shape(const UiRect& r) const {
    UiFan fan;
    float t = Mathf::Clamp01(fillAmount);
    if (imageType != ImageType::Filled || t >= 1) {
        Quad(fan, r, 0, 0, 1, 1);
        return fan;
    }
    // An empty fill is a fan with count 0.
    if (t <= 0) return fan;
    switch (fillMethod) {
        case FillMethod::Horizontal:
            // With t = 0.25 from the right, u runs from 0.75 to 1.
            if (fillOrigin == 1) Quad(fan, r, 1 - t, 0, 1, 1);
            else Quad(fan, r, 0, 0, t, 1);
            break;
        case FillMethod::Vertical:
            if (fillOrigin == 1) Quad(fan, r, 0, 1 - t, 1, 1);
            else Quad(fan, r, 0, 0, 1, t);
            break;
        case FillMethod::Radial360: {
            static constexpr float kStart[4] = {-90, 0, 90, 180};  // bottom, right, top, left
            // The clamp keeps an out-of-range origin inside the table; 7, for example, acts as 3.
            float a0 = kStart[std::clamp(fillOrigin, 0, 3)];
            float dir = fillClockwise ? -1.0f : 1.0f;
            float sweep = t * 360.0f;
            // The centre must come first because the fan is drawn from points[0]. The longest
            // sweep adds the start, four corners and the end, 7 points in all.
            Add(fan, r, {0.5f, 0.5f});
            Add(fan, r, OnSquare(a0));
            // The start is on an edge's middle, so the corners come every 90 degrees from 45.
            for (float d = 45; d < sweep; d += 90) Add(fan, r, OnSquare(a0 + dir * d));
            // A quarter clockwise from the top starts at 90 degrees, passes the corner at 45 and
            // ends at 0, which makes four points with the centre.
            Add(fan, r, OnSquare(a0 + dir * sweep));
            break;
        }
    }
    return fan;
}

int Image::Slices(const UiRect& r, UiFan (&out)[9]) const {
    Vec2 native = NativeSize();
    if (native.x <= 0 || native.y <= 0 || r.Width() <= 0 || r.Height() <= 0) return 0;
    // The edges shrink together when the rectangle is smaller than two borders.
    float bx = std::min(border * borderScale, r.Width() * 0.5f);
    // Each axis has its own limit: a border of 40 at scale 1 in a 60 x 200 rectangle gives bx = 30
    // and by = 40.
    float by = std::min(border * borderScale, r.Height() * 0.5f);
    // The texture cut ignores borderScale, which changes only the drawn thickness. A border of 16
    // in a picture 64 wide gives 0.25; the limit of 0.5 keeps opposite cuts from crossing.
    float ux = std::min(border / native.x, 0.5f), uy = std::min(border / native.y, 0.5f);
    const float xs[4] = {r.min.x, r.min.x + bx, r.max.x - bx, r.max.x};
    const float ys[4] = {r.min.y, r.min.y + by, r.max.y - by, r.max.y};
    const float us[4] = {0, ux, 1 - ux, 1};
    const float vs[4] = {0, uy, 1 - uy, 1};
    int n = 0;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Pieces without extent are left out and n does not advance, so the filled entries
            // stay contiguous. With border 0 only the middle piece remains.
            if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
            UiFan& f = out[n++];
            f = {};
            const Vec2 p[4] = {{xs[i], ys[j]}, {xs[i + 1], ys[j]}, {xs[i + 1], ys[j + 1]}, {xs[i], ys[j + 1]}};
            const Vec2 uv[4] = {{us[i], vs[j]}, {us[i + 1], vs[j]}, {us[i + 1], vs[j + 1]}, {us[i], vs[j + 1]}};
            for (int k = 0; k < 4; ++k) {
                f.points[k] = p[k];
                f.uvs[k] = uv[k];
            }
            f.count = 4;
        }
    return n;
}

void Image::Fields(FieldVisitor& v) {
    v("sprite", sprite);
    v("imageType", imageType);
    v("fillMethod", fillMethod);
    v("fillOrigin", fillOrigin);
    v("fillClockwise", fillClockwise);
    v("fillAmount", fillAmount);
    v("preserveAspect", preserveAspect);
    v("border", border);
    v("borderScale", borderScale);
    GraphicFields(v);
}

}  // namespace hop
