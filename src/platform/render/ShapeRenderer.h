#pragma once
// ShapeRenderer: a filled and outlined vector shape in its object's plane, anti-aliased.
//   Circle     diameter size.x            Ellipse   size.x by size.y
//   Box        size.x by size.y           RoundedBox  the same with cornerRadius
//   Capsule    size.x by size.y, the shorter side fully rounded
//   Polygon    points (local, in order; concave allowed)
//   Ring       diameter size.x, band `thickness` wide; arcDegrees < 360 makes an arc from
//              startDegrees (counter-clockwise from +x), with round ends when roundCaps
// Fill is fillColor, or a vertical gradient from fillColor (top) to gradientColor (bottom) when
// gradient is on. An outline of outlineWidth world units (0: none) is centred on the edge.
// Blend shape 1 squashes the shape vertically towards its bottom edge.

#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/render/Renderer.h"

namespace hop {

enum class ShapeKind : int32_t { Circle = 0, Ellipse, Box, RoundedBox, Capsule, Polygon, Ring };

constexpr const char* kShapeKindNames[] = {"Circle", "Ellipse", "Box", "RoundedBox", "Capsule", "Polygon", "Ring"};
static_assert(NamesEveryValue(kShapeKindNames, ShapeKind::Ring));
constexpr std::span<const char* const> EnumNames(ShapeKind) { return kShapeKindNames; }

class ShapeRenderer final : public Renderer {
public:
    HOP_COMPONENT(ShapeRenderer)
    void Fields(FieldVisitor& v) override;

    Color FillColor() const { return fillColor; }
    void SetFillColor(Color c) { fillColor = c; }
    Color OutlineColor() const { return outlineColor; }
    void SetOutlineColor(Color c) { outlineColor = c; }
    float Opacity() const { return opacity; }
    void SetOpacity(float o) { opacity = o; }

    ShapeKind shape = ShapeKind::Circle;
    Vec2 size{1, 1};
    Vec2 offset;  // local centre
    float cornerRadius = 0.1f;
    float thickness = 0.1f;
    float startDegrees = 0;
    float arcDegrees = 360;
    bool roundCaps = false;
    std::vector<Vec2> points;
    Color fillColor = Color::White();
    bool gradient = false;
    Color gradientColor = Color::Black();
    Color outlineColor = Color::Black();
    float outlineWidth = 0;
    float opacity = 1;
};

}  // namespace hop
