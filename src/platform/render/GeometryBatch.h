#pragma once
// GeometryBatch: anti-aliased 2D geometry in drawable pixels, batched into SDL_RenderGeometry calls.
// Edges get a feathered rim one pixel wide (half inside, half outside the exact edge) whose outer
// vertices are fully transparent, so shapes are smooth without multisampling. Render-layer internal.

#include <SDL2/SDL.h>

#include <vector>

#include "platform/engine/Math.h"

namespace hop {

class GeometryBatch {
public:
    explicit GeometryBatch(SDL_Renderer* renderer) : renderer_(renderer) {
        SDL_RendererInfo info;
        software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
    ~GeometryBatch() { Flush(); }
    GeometryBatch(const GeometryBatch&) = delete;
    GeometryBatch& operator=(const GeometryBatch&) = delete;

    // Later geometry samples texture (null: plain colour); flushes when it changes.
    void UseTexture(SDL_Texture* texture);
    void Flush();

    // A convex polygon (either winding) with a colour per point, feathered.
    void FillConvex(const Vec2* points, const Color* colors, int n);
    // Any simple polygon (concave allowed), feathered; triangulated by ear clipping.
    void FillPolygon(const Vec2* points, const Color* colors, int n);
    // A quad with texture coordinates, not feathered (tiles must meet without seams).
    void Quad(const Vec2 corners[4], const Vec2 uvs[4], Color color);
    // A thick line through points with half widths and colours per point; closed joins the ends.
    void Stroke(const Vec2* points, const float* halfWidths, const Color* colors, int n, bool closed, bool roundCaps);

    // Segments for a full circle of radius r pixels, so the chord error stays below a third of a pixel.
    static int CircleSegments(float radiusPixels);

    // Draw calls made so far (flushes), for measurement.
    int Batches() const { return batches_; }

private:
    int AddVertex(Vec2 p, Color c, Vec2 uv = {});
    void Triangle(int a, int b, int c);
    void Cap(Vec2 center, Vec2 normal, Vec2 back, float halfWidth, Color color);
    void Clean(const Vec2* points, const Color* colors, const float* widths, int n, bool closed);
    // Cleans the outline and adds its vertices with an anti-aliased fringe; returns the first vertex
    // (the outline's point i is vertex base + 2 i), or -1 when fewer than three points remain.
    int FeatheredOutline(const Vec2* points, const Color* colors, int n);

    SDL_Renderer* renderer_;
    SDL_Texture* texture_ = nullptr;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    // Scratch, reused between calls.
    std::vector<Vec2> pts_, normals_;
    std::vector<Color> cols_;
    std::vector<float> widths_;
    std::vector<int> ring_;
    int batches_ = 0;
    bool reported_ = false;
    bool software_ = false;
};

SDL_Color ToSdl(Color c);

}  // namespace hop
