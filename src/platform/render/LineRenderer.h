#pragma once
// LineRenderer: a thick line through points, its width going from startWidth to endWidth and its
// colour from startColor to endColor along its length, with round caps when asked. Points are world
// positions, or local to the object when useWorldSpace is off. smooth draws a Catmull-Rom curve
// through the points instead of straight segments.

#include <vector>

#include "platform/render/Renderer.h"

namespace hop {

class LineRenderer final : public Renderer {
public:
    HOP_COMPONENT(LineRenderer)
    void Fields(FieldVisitor& v) override;

    int PositionCount() const { return static_cast<int>(points.size()); }
    void SetPositionCount(int n) { points.resize(n > 0 ? static_cast<size_t>(n) : 0); }
    Vec3 GetPosition(int i) const { return points[static_cast<size_t>(i)]; }
    void SetPosition(int i, Vec3 p) {
        if (i >= 0 && i < PositionCount()) points[static_cast<size_t>(i)] = p;
    }
    void SetPositions(const std::vector<Vec3>& p) { points = p; }
    float StartWidth() const { return startWidth; }
    void SetStartWidth(float w) { startWidth = w; }
    float EndWidth() const { return endWidth; }
    void SetEndWidth(float w) { endWidth = w; }
    void SetWidth(float w) { startWidth = endWidth = w; }
    void SetColor(Color c) { startColor = endColor = c; }

    std::vector<Vec3> points;
    bool useWorldSpace = true;
    float startWidth = 0.1f;
    float endWidth = 0.1f;
    Color startColor = Color::White();
    Color endColor = Color::White();
    bool roundCaps = true;
    bool smooth = false;
    bool loop = false;
};

}  // namespace hop
