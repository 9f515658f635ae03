/*
 * Builds triangles for filled shapes, textured quads and thick lines in shared vertex and index
 * arrays, which Flush sends to SDL as one draw call. Fills and strokes switch to untextured
 * drawing, pass their points through Clean, and then place solid and transparent vertices on
 * either side of the exact edge. The cleaned copies sit in member arrays that the next fill or
 * stroke overwrites. Vertex indices count from the last flush, so a shape must choose its texture
 * before it adds its first vertex.
 */
#include "platform/render/GeometryBatch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace hop {

namespace {
constexpr float kFeather = 0.5f;  // half the rim: pixels inside and outside the exact edge
// Limit on how far a corner normal may be lengthened, in multiples of the offset, so that sharp
// corners do not grow long spikes.
constexpr float kMaxMiter = 3.0f;

// A quarter turn: (1, 0) becomes (0, -1). This points out of an outline whose signed area is
// positive.
Vec2 Perp(Vec2 v) { return {v.y, -v.x}; }
float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
// Keeps the colour and drops only alpha, so the rim fades without shifting towards black.
Color Transparent(Color c) { return {c.r, c.g, c.b, 0}; }

// Shoelace formula, where the sign tells the winding: (0,0), (1,0), (1,1), (0,1) gives +1, and the
// reverse order gives -1.
float SignedArea(const Vec2* p, int n) {
    float a = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2& u = p[i];
        const Vec2& v = p[(i + 1) % n];
        a += u.x * v.y - v.x * u.y;
    }
    return a * 0.5f;
}

// Outward vertex normals of a closed polygon, lengthened at corners so offset edges stay parallel.
void VertexNormals(const std::vector<Vec2>& p, std::vector<Vec2>& out) {
    const int n = static_cast<int>(p.size());
    out.resize(p.size());
    float sign = SignedArea(p.data(), n) >= 0 ? 1.0f : -1.0f;
    for (int i = 0; i < n; ++i) {
        Vec2 prev = p[(i + n - 1) % n], cur = p[i], next = p[(i + 1) % n];
        Vec2 n0 = Perp(cur - prev).Normalized() * sign;
        Vec2 n1 = Perp(next - cur).Normalized() * sign;
        Vec2 m = (n0 + n1).Normalized();
        // d is the cosine of half the turn. At a right angle it is about 0.707, so the normal
        // grows to 1.414 and both offset edges keep their distance; at a third or less the length
        // is held at kMaxMiter.
        float d = Vec2::Dot(m, n1);
        out[static_cast<size_t>(i)] = d > 1.0f / kMaxMiter ? m / d : m * kMaxMiter;
    }
}
}  // namespace

SDL_Color ToSdl(Color c) {
    auto b = [](float v) { return static_cast<Uint8>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

int GeometryBatch::CircleSegments(float r) {
    // Tiny radii skip the formula below, which would divide by zero or take acos of a value under
    // -1.
    if (r < 1.5f) return 12;
    // A chord spanning the angle step lies r * (1 - cos(step / 2)) inside the arc; this solves for
    // a gap of 0.33. Radius 50 gives a step of about 0.23 and 28 segments.
    float step = 2.0f * std::acos(1.0f - 0.33f / r);
    return std::clamp(static_cast<int>(std::ceil(2.0f * kPi / step)), 12, 256);
}

void GeometryBatch::UseTexture(SDL_Texture* texture) {
    if (texture == texture_) return;
    // Queued triangles are drawn with texture_, so they have to go out before it changes.
    Flush();
    texture_ = texture;
}

// A failing renderer is logged once per batch object rather than on every flush. The arrays are
// emptied even after a failure, and numbering restarts at 0.
void GeometryBatch::Flush() {
    if (!indices_.empty()) {
        if (SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                               indices_.data(), static_cast<int>(indices_.size())) != 0 &&
            !reported_) {
            reported_ = true;
            Log::Error(std::string("Drawing failed: ") + SDL_GetError());
        }
        ++batches_;
    }
    vertices_.clear();
    indices_.clear();
}

int GeometryBatch::AddVertex(Vec2 p, Color c, Vec2 uv) {
    vertices_.push_back({{p.x, p.y}, ToSdl(c), {uv.x, uv.y}});
    return static_cast<int>(vertices_.size()) - 1;
}

void GeometryBatch::Triangle(int a, int b, int c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

// Copies the input without repeated points (they have no direction to offset along).
void GeometryBatch::Clean(const Vec2* points, const Color* colors, const float* widths, int n, bool closed) {
    pts_.clear();
    cols_.clear();
    widths_.clear();
    for (int i = 0; i < n; ++i) {
        // Compares squared lengths, so points closer than 0.01 pixel to the last kept one are
        // dropped along with their colour and width, which keeps the arrays parallel.
        if (!pts_.empty() && (points[i] - pts_.back()).SqrLength() < 1e-4f) continue;
        pts_.push_back(points[i]);
        cols_.push_back(colors[i]);
        if (widths) widths_.push_back(widths[i]);
    }
    // A closed outline may repeat its first point at the end; that copy would make a closing edge
    // without length.
    if (closed && pts_.size() > 1 && (pts_.front() - pts_.back()).SqrLength() < 1e-4f) {
        pts_.pop_back();
        cols_.pop_back();
        if (widths) widths_.pop_back();
    }
}

int GeometryBatch::FeatheredOutline(const Vec2* points, const Color* colors, int n) {
    UseTexture(nullptr);
    Clean(points, colors, nullptr, n, true);
    const int m = static_cast<int>(pts_.size());
    if (m < 3) return -1;
    VertexNormals(pts_, normals_);
    // Taken after UseTexture, whose flush would reset the numbering.
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < m; ++i) {
        // Each point adds a pair, solid inside at an even offset and transparent outside at the
        // odd one, which is why callers step by 2.
        AddVertex(pts_[i] - normals_[i] * kFeather, cols_[i]);
        AddVertex(pts_[i] + normals_[i] * kFeather, Transparent(cols_[i]));
    }
    for (int i = 0; i < m; ++i) {
        int j = (i + 1) % m;
        int ia = base + 2 * i, oa = ia + 1, ib = base + 2 * j, ob = ib + 1;
        Triangle(ia, oa, ob);
        Triangle(ia, ob, ib);
    }
    return base;
}

void GeometryBatch::FillConvex(const Vec2* points, const Color* colors, int n) {
    const int base = FeatheredOutline(points, colors, n);
    if (base < 0) return;
    const int m = static_cast<int>(pts_.size());
    // Fans out from point 0 over the inner vertices: five points give 0-1-2, 0-2-3 and 0-3-4.
    for (int i = 1; i + 1 < m; ++i) Triangle(base, base + 2 * i, base + 2 * (i + 1));
}

void GeometryBatch::FillPolygon(const Vec2* points, const Color* colors, int n) {
    const int base = FeatheredOutline(points, colors, n);
    if (base < 0) return;
    const int m = static_cast<int>(pts_.size());
    // Ear clipping on the exact outline, counter-clockwise by signed area.
    float sign = SignedArea(pts_.data(), m) >= 0 ? 1.0f : -1.0f;
    // Holds the outline points not yet cut off, as indices into pts_.
    ring_.resize(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) ring_[static_cast<size_t>(i)] = i;
    // Each pass removes one point or stops the loop, so this bound is never the first to end it.
    int guard = m * m;
    while (ring_.size() > 3 && guard-- > 0) {
        const int k = static_cast<int>(ring_.size());
        bool clipped = false;
        for (int i = 0; i < k; ++i) {
            int a = ring_[static_cast<size_t>((i + k - 1) % k)], b = ring_[static_cast<size_t>(i)],
                c = ring_[static_cast<size_t>((i + 1) % k)];
            Vec2 A = pts_[a], B = pts_[b], C = pts_[c];
            // Multiplying by sign makes the test work for either winding; corners without a turn
            // are passed over too.
            if (Cross(B - A, C - B) * sign <= 0) continue;  // reflex corner
            bool inside = false;
            for (int q : ring_) {
                if (q == a || q == b || q == c) continue;
                Vec2 P = pts_[q];
                // A point on the candidate's edge counts as inside, so an ear touching another
                // part of the outline is not cut.
                if (Cross(B - A, P - A) * sign >= 0 && Cross(C - B, P - B) * sign >= 0 &&
                    Cross(A - C, P - C) * sign >= 0) {
                    inside = true;
                    break;
                }
            }
            if (inside) continue;
            // Clipping is decided on the exact outline, but the triangle uses the inner vertices
            // so that it meets the rim without overlapping it.
            Triangle(base + 2 * a, base + 2 * b, base + 2 * c);
            ring_.erase(ring_.begin() + i);
            clipped = true;
            break;
        }
        if (!clipped) break;  // self-intersecting outline: draw what could be clipped
    }
    if (ring_.size() == 3) Triangle(base + 2 * ring_[0], base + 2 * ring_[1], base + 2 * ring_[2]);
}

// Draws with whatever texture is current, so UseTexture comes first. Corners must run around the
// perimeter, as the two triangles share the diagonal from corner 0 to corner 2.
void GeometryBatch::Quad(const Vec2 corners[4], const Vec2 uvs[4], Color color) {
    // SDL refuses a whole batch for one coordinate a rounding error outside 0..1.
    auto uv = [&](int i) { return Vec2{Mathf::Clamp01(uvs[i].x), Mathf::Clamp01(uvs[i].y)}; };
    Vec2 c[4] = {corners[0], corners[1], corners[2], corners[3]};
    // SDL's software renderer blits an upright quad as a whole-pixel rectangle, truncating its edges:
    // neighbouring tiles would leave gaps. Rounded corners make them meet.
    bool upright = (c[0].y == c[1].y && c[2].y == c[3].y && c[0].x == c[3].x && c[1].x == c[2].x) ||
                   (c[0].x == c[1].x && c[2].x == c[3].x && c[0].y == c[3].y && c[1].y == c[2].y);
    if (software_ && upright)
        for (Vec2& q : c) q = {std::round(q.x), std::round(q.y)};
    int b = AddVertex(c[0], color, uv(0));
    AddVertex(c[1], color, uv(1));
    AddVertex(c[2], color, uv(2));
    AddVertex(c[3], color, uv(3));
    Triangle(b, b + 1, b + 2);
    Triangle(b, b + 2, b + 3);
}

void GeometryBatch::Cap(Vec2 center, Vec2 normal, Vec2 back, float h, Color color) {
    // Half disc from +normal round the back to -normal; its ends meet the strip's vertices.
    int segs = std::max(4, GeometryBatch::CircleSegments(h) / 2);
    // Uses the same inner and outer distances and the same alpha as Stroke, so cap and line join
    // without a visible step.
    float inner = std::max(h - kFeather, 0.0f), outer = h + kFeather;
    float alpha = h < kFeather ? h / kFeather : 1.0f;
    Color c{color.r, color.g, color.b, color.a * alpha};
    int centre = AddVertex(center, c);
    int prevIn = -1, prevOut = -1;
    for (int s = 0; s <= segs; ++s) {
        float t = kPi * static_cast<float>(s) / static_cast<float>(segs);
        Vec2 dir = normal * std::cos(t) + back * std::sin(t);
        int in = AddVertex(center + dir * inner, c);
        int out = AddVertex(center + dir * outer, Transparent(c));
        // The first direction only supplies the starting pair; each later one closes a core wedge
        // and two rim triangles.
        if (prevIn >= 0) {
            Triangle(centre, prevIn, in);
            Triangle(prevIn, prevOut, out);
            Triangle(prevIn, out, in);
        }
        prevIn = in;
        prevOut = out;
    }
}

void GeometryBatch::Stroke(const Vec2* points, const float* halfWidths, const Color* colors, int n, bool closed,
                           bool roundCaps) {
    UseTexture(nullptr);
    Clean(points, colors, halfWidths, n, closed);
    const int m = static_cast<int>(pts_.size());
    if (m == 1 && roundCaps) {
        // A zero-length line with round caps is a dot.
        Cap(pts_[0], {0, -1}, {1, 0}, widths_[0], cols_[0]);
        Cap(pts_[0], {0, 1}, {-1, 0}, widths_[0], cols_[0]);
        return;
    }
    if (m < 2) return;
    // Two points joined both ways would draw the same segment twice, so the line is treated as
    // open.
    if (closed && m < 3) closed = false;
    // Side normals per point: the mean of the adjacent segments' normals, lengthened at joins.
    normals_.resize(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) {
        bool hasPrev = closed || i > 0, hasNext = closed || i + 1 < m;
        Vec2 n0 = hasPrev ? Perp(pts_[i] - pts_[(i + m - 1) % m]).Normalized() : Vec2{};
        Vec2 n1 = hasNext ? Perp(pts_[(i + 1) % m] - pts_[i]).Normalized() : Vec2{};
        // An end of an open line has one neighbour, so its normal is used for both sides and the
        // end is cut square.
        if (!hasPrev) n0 = n1;
        if (!hasNext) n1 = n0;
        Vec2 mid = (n0 + n1).Normalized();
        // Opposite normals cancel to zero; taking n1 keeps the line's width at the turn.
        if (mid.SqrLength() < 0.5f) mid = n1;  // the line doubles back
        float d = Vec2::Dot(mid, n1);
        normals_[static_cast<size_t>(i)] = d > 1.0f / kMaxMiter ? mid / d : mid * kMaxMiter;
    }
    int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < m; ++i) {
        float h = widths_[static_cast<size_t>(i)];
        // A line thinner than the rim cannot get narrower on screen, so it gets fainter: a half
        // width of 0.25 draws at half alpha. Negative widths count as zero.
        float alpha = h < kFeather ? std::max(h, 0.0f) / kFeather : 1.0f;
        Color c{cols_[i].r, cols_[i].g, cols_[i].b, cols_[i].a * alpha};
        float inner = std::max(h - kFeather, 0.0f), outer = std::max(h, 0.0f) + kFeather;
        Vec2 nv = normals_[static_cast<size_t>(i)];
        // Four vertices lie across the line at each point, in the order rim, core, core, rim; the
        // index arithmetic below depends on it.
        AddVertex(pts_[i] + nv * outer, Transparent(c));
        AddVertex(pts_[i] + nv * inner, c);
        AddVertex(pts_[i] - nv * inner, c);
        AddVertex(pts_[i] - nv * outer, Transparent(c));
    }
    int segments = closed ? m : m - 1;
    for (int s = 0; s < segments; ++s) {
        // The remainder leads the last segment of a closed line back to the first point.
        int a = base + 4 * s, b = base + 4 * ((s + 1) % m);
        // Three bands join neighbouring points: k = 0 and 2 are the fading rims, k = 1 the solid
        // core.
        for (int k = 0; k < 3; ++k) {
            Triangle(a + k, b + k, b + k + 1);
            Triangle(a + k, b + k + 1, a + k + 1);
        }
    }
    if (!closed && roundCaps) {
        Vec2 t0 = (pts_[1] - pts_[0]).Normalized();
        Vec2 t1 = (pts_[m - 1] - pts_[m - 2]).Normalized();
        // Each cap starts on a side normal of its end segment and bulges away from the line:
        // backwards at the start, forwards at the end.
        Cap(pts_[0], Perp(t0), -t0, widths_.front(), cols_.front());
        Cap(pts_[m - 1], -Perp(t1), t1, widths_.back(), cols_.back());
    }
}

}  // namespace hop
