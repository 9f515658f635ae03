#include "platform/render/RenderSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Camera.h"
#include "platform/render/Interpolation.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Painter.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextRenderer.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiSystem.h"

namespace hop {

// The browser build has no threads: a picture is decoded when it is first needed.
#ifdef __EMSCRIPTEN__
constexpr std::launch kDecodeLaunch = std::launch::deferred;
#else
constexpr std::launch kDecodeLaunch = std::launch::async;
#endif

namespace {

// Decoded pictures and rendered texts of one SDL renderer.
struct RenderContext {
    struct TextEntry {
        std::string text;
        uint64_t font = 0;
        int pixels = 0;
        int wrap = 0;  // wrap length in pixels, 0: only at newlines
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int64_t used = 0;
    };

    SDL_Renderer* renderer;
    std::unordered_map<uint64_t, SDL_Texture*> textures;  // by Texture::Id(); null when it failed
    std::unordered_map<uint64_t, TextEntry> texts;        // by Renderer::CreationIndex()
    struct Decode {
        std::shared_ptr<Texture> texture;
        std::future<SDL_Surface*> surface;
    };
    std::unordered_map<uint64_t, Decode> decoding;  // by Texture::Id()
    int64_t frame = 0;

    explicit RenderContext(SDL_Renderer* r) : renderer(r) {}
    ~RenderContext() {
        for (auto& [id, d] : decoding)
            if (SDL_Surface* surface = d.surface.get()) SDL_FreeSurface(surface);
        for (auto& [id, t] : textures)
            if (t) SDL_DestroyTexture(t);
        for (auto& [id, e] : texts)
            if (e.texture) SDL_DestroyTexture(e.texture);
    }

    SDL_Texture* TextureFor(const Texture& tex) {
        auto it = textures.find(tex.Id());
        if (it != textures.end()) return it->second;
        SDL_Surface* s = nullptr;
        if (auto d = decoding.find(tex.Id()); d != decoding.end()) {
            s = d->second.surface.get();  // waits for the worker when it is not done yet
            decoding.erase(d);
        } else if (!tex.Pixels().empty()) {
            s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(tex.Pixels().data()), tex.Width(),
                                                   tex.Height(), 32, tex.Width() * 4, SDL_PIXELFORMAT_ABGR8888);
        } else if (!tex.File().empty()) {
            s = IMG_Load(tex.File().c_str());
        }
        SDL_Texture* t = s ? SDL_CreateTextureFromSurface(renderer, s) : nullptr;
        if (s) SDL_FreeSurface(s);
        if (t) {
            SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
        } else {
            Log::Error("Texture not loaded: " + (tex.File().empty() ? tex.Path() : tex.File()) + ": " + SDL_GetError());
        }
        textures.emplace(tex.Id(), t);
        return t;
    }

    // Starts decoding a picture file on a worker; it is uploaded once decoded (or when first drawn).
    void StartDecode(std::shared_ptr<Texture> tex) {
        if (!tex || tex->File().empty() || textures.count(tex->Id()) || decoding.count(tex->Id())) return;
        std::string file = tex->File();
        uint64_t id = tex->Id();
        decoding.emplace(id,
                         Decode{std::move(tex), std::async(kDecodeLaunch, [file] { return IMG_Load(file.c_str()); })});
    }

    // Uploads one picture whose decoding has finished: an upload of a large picture takes a few
    // milliseconds, so they are spread over frames.
    void CollectDecoded() {
        for (auto& [id, d] : decoding)
            if (d.surface.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                std::shared_ptr<Texture> tex = d.texture;
                TextureFor(*tex);  // takes and erases the entry
                return;
            }
    }

    // Drops texts not drawn for a while (counters change every frame; their old pictures go).
    void EvictTexts() {
        for (auto it = texts.begin(); it != texts.end();) {
            if (frame - it->second.used > 30) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = texts.erase(it);
            } else {
                ++it;
            }
        }
    }
};

std::map<SDL_Renderer*, std::unique_ptr<RenderContext>>& Contexts() {
    static std::map<SDL_Renderer*, std::unique_ptr<RenderContext>> c;
    return c;
}

RenderContext& ContextFor(SDL_Renderer* r) {
    auto& m = Contexts();
    auto it = m.find(r);
    if (it == m.end()) it = m.emplace(r, std::make_unique<RenderContext>(r)).first;
    return *it->second;
}

// Fonts by (file, pixel size), shared by all renderers.
struct FontCache {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    void Close() {
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        fonts.clear();
    }
    ~FontCache() {
        Close();
        if (TTF_WasInit()) TTF_Quit();
    }
};

TTF_Font* FontFor(const std::string& file, int pixels) {
    static FontCache cache;
    auto& fonts = cache.fonts;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    auto key = std::make_pair(file, pixels);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    // Window resizes make new sizes; drawn texts keep their pictures, so fonts can go.
    if (fonts.size() > 48) cache.Close();
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixels);
    if (!f) Log::Error("Font not loaded: " + file + ": " + TTF_GetError());
    fonts.emplace(key, f);
    return f;
}

// The cached picture of a text at a pixel size, drawn again when the text, font or size changed.
const RenderContext::TextEntry& CachedText(RenderContext& ctx, uint64_t key, const std::string& text, const Font& font,
                                           int pixels, int wrapAlign, int wrap = 0) {
    auto& e = ctx.texts[key];
    e.used = ctx.frame;
    if (e.text == text && e.font == font.Id() && e.pixels == pixels && e.wrap == wrap && e.texture) return e;
    if (e.texture) SDL_DestroyTexture(e.texture);
    e = {text, font.Id(), pixels, wrap, nullptr, 0, 0, ctx.frame};
    TTF_Font* f = FontFor(font.File(), pixels);
    if (!f) return e;
    TTF_SetFontWrappedAlign(f, wrapAlign);
    if (SDL_Surface* surf =
            TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), {255, 255, 255, 255}, static_cast<Uint32>(wrap))) {
        e.texture = SDL_CreateTextureFromSurface(ctx.renderer, surf);
        e.w = surf->w;
        e.h = surf->h;
        SDL_FreeSurface(surf);
        if (e.texture) {
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        }
    }
    return e;
}

// The largest pixel size from maxPixels down to minPixels at which the text, wrapped at wrap pixels
// (0: newlines only), fits w x h pixels; remembered per element until the text or the box changes.
int FitPixels(uint64_t key, const std::string& text, const Font& font, int maxPixels, int minPixels, int wrap, int w,
              int h) {
    struct Fit {
        std::string text;
        uint64_t font = 0;
        int maxPixels = 0, minPixels = 0, wrap = 0, w = 0, h = 0, result = 0;
    };
    static std::unordered_map<uint64_t, Fit> fits;
    Fit& f = fits[key];
    if (f.result > 0 && f.text == text && f.font == font.Id() && f.maxPixels == maxPixels && f.minPixels == minPixels &&
        f.wrap == wrap && f.w == w && f.h == h)
        return f.result;
    f = {text, font.Id(), maxPixels, minPixels, wrap, w, h, minPixels};
    auto fits_at = [&](int pixels) {
        TTF_Font* ttf = FontFor(font.File(), pixels);
        if (!ttf) return true;
        SDL_Surface* surf =
            TTF_RenderUTF8_Blended_Wrapped(ttf, text.c_str(), {255, 255, 255, 255}, static_cast<Uint32>(wrap));
        if (!surf) return true;
        bool ok = surf->w <= w + 1 && surf->h <= h + 1;
        SDL_FreeSurface(surf);
        return ok;
    };
    if (fits_at(maxPixels)) {
        f.result = maxPixels;
        return f.result;
    }
    // Binary search: lo always fits (or is the floor), hi never does.
    int lo = minPixels, hi = maxPixels;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        (fits_at(mid) ? lo : hi) = mid;
    }
    f.result = lo;
    return f.result;
}

// Local coordinates of a renderer to drawable pixels: origin plus the images of the local axes.
struct Xf {
    Vec2 o, ax, ay;
    Vec2 operator()(Vec2 l) const { return o + ax * l.x + ay * l.y; }
    // Pixels per local unit (area-preserving mean of the two axes).
    float Scale() const { return std::sqrt(std::fabs(ax.x * ay.y - ax.y * ay.x)); }
    float MaxScale() const { return std::max(ax.Length(), ay.Length()); }
    // Squashes vertically by s towards local height y0.
    void Squash(float y0, float s) {
        if (s == 1.0f) return;
        o += ay * (y0 * (1.0f - s));
        ay *= s;
    }
};

Xf MakeXf(const Transform& t, const CameraView& view) {
    const DrawnPose& pose = RenderInterpolation::Instance().PoseFor(t.GetGameObject());
    Vec2 o = view.WorldToPixel(pose(t.TransformPoint({0, 0, 0})).xy());
    Vec2 x = view.WorldToPixel(pose(t.TransformPoint({1, 0, 0})).xy());
    Vec2 y = view.WorldToPixel(pose(t.TransformPoint({0, 1, 0})).xy());
    return {o, x - o, y - o};
}

// Scratch buffers reused across frames.
struct Scratch {
    std::vector<Vec2> local, px, smooth;
    std::vector<Color> colors;
    std::vector<float> widths;
};
Scratch& S() {
    static Scratch s;
    return s;
}

Color WithOpacity(Color c, float opacity) { return {c.r, c.g, c.b, c.a * Mathf::Clamp01(opacity)}; }

void DrawSprite(const SpriteRenderer& r, const Xf& xf0, Painter& p, RenderContext& ctx) {
    Color c = WithOpacity(r.color * r.MaterialColor(), r.opacity);
    if (c.a <= 0 || r.size.x == 0 || r.size.y == 0) return;
    float x0 = -r.pivot.x * r.size.x, y0 = -r.pivot.y * r.size.y;
    float x1 = x0 + r.size.x, y1 = y0 + r.size.y;
    Xf xf = xf0;
    xf.Squash(y0, r.VerticalSquash());
    std::shared_ptr<Texture> tex = r.MaterialTexture(r.texture);
    SDL_Texture* st = tex ? ctx.TextureFor(*tex) : nullptr;
    p.UseTexture(st);
    auto quad = [&](float ax, float ay, float bx, float by, float u0, float v0, float u1, float v1) {
        if (r.flipX) u0 = 1 - u0, u1 = 1 - u1;
        if (r.flipY) v0 = 1 - v0, v1 = 1 - v1;
        Vec2 corners[4] = {xf({ax, by}), xf({bx, by}), xf({bx, ay}), xf({ax, ay})};
        Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        p.Quad(corners, uvs, c);
    };
    if (!st || r.drawMode == SpriteDrawMode::Simple || r.tileSize.x <= 0 || r.tileSize.y <= 0) {
        quad(x0, y0, x1, y1, 0, 0, 1, 1);
        return;
    }
    // Tiled: whole repeats from the bottom-left corner, the last row and column cut short.
    float w = std::fabs(r.size.x), h = std::fabs(r.size.y);
    int nx = std::min(static_cast<int>(std::ceil(w / r.tileSize.x - 1e-4f)), 256);
    int ny = std::min(static_cast<int>(std::ceil(h / r.tileSize.y - 1e-4f)), 256);
    float sx = r.size.x / w, sy = r.size.y / h;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            float ax = i * r.tileSize.x, ay = j * r.tileSize.y;
            float bx = std::min(ax + r.tileSize.x, w), by = std::min(ay + r.tileSize.y, h);
            float u1 = (bx - ax) / r.tileSize.x, v0 = 1 - (by - ay) / r.tileSize.y;
            quad(x0 + ax * sx, y0 + ay * sy, x0 + bx * sx, y0 + by * sy, 0, v0, u1, 1);
        }
}

// Outline of a closed shape in local units, counter-clockwise.
void ShapeOutline(const ShapeRenderer& r, float pixelsPerUnit, std::vector<Vec2>& out) {
    out.clear();
    Vec2 c = r.offset;
    float hw = r.size.x * 0.5f, hh = r.size.y * 0.5f;
    auto ellipse = [&](float rx, float ry) {
        int n = Painter::CircleSegments(std::max(std::fabs(rx), std::fabs(ry)) * pixelsPerUnit);
        for (int i = 0; i < n; ++i) {
            float a = 2 * kPi * i / n;
            out.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
        }
    };
    auto rounded = [&](float radius) {
        radius = std::clamp(radius, 0.0f, std::min(std::fabs(hw), std::fabs(hh)));
        if (radius <= 0) {
            out.insert(out.end(),
                       {{c.x + hw, c.y - hh}, {c.x + hw, c.y + hh}, {c.x - hw, c.y + hh}, {c.x - hw, c.y - hh}});
            return;
        }
        int k = std::max(2, Painter::CircleSegments(radius * pixelsPerUnit) / 4);
        const Vec2 centres[4] = {{hw - radius, -hh + radius},
                                 {hw - radius, hh - radius},
                                 {-hw + radius, hh - radius},
                                 {-hw + radius, -hh + radius}};
        for (int q = 0; q < 4; ++q) {
            float start = -kPi / 2 + q * kPi / 2;
            for (int i = 0; i <= k; ++i) {
                float a = start + (kPi / 2) * i / k;
                out.push_back({c.x + centres[q].x + radius * std::cos(a), c.y + centres[q].y + radius * std::sin(a)});
            }
        }
    };
    switch (r.shape) {
        case ShapeKind::Circle:
            ellipse(hw, hw);
            break;
        case ShapeKind::Ellipse:
            ellipse(hw, hh);
            break;
        case ShapeKind::Box:
            rounded(0);
            break;
        case ShapeKind::RoundedBox:
            rounded(r.cornerRadius);
            break;
        case ShapeKind::Capsule:
            rounded(std::min(std::fabs(hw), std::fabs(hh)));
            break;
        case ShapeKind::Polygon:
            for (Vec2 q : r.points) out.push_back(c + q);
            break;
        case ShapeKind::Ring:
            break;
    }
}

void GradientColors(const ShapeRenderer& r, Color top, Color bottom, const std::vector<Vec2>& local,
                    std::vector<Color>& out) {
    out.resize(local.size());
    if (!r.gradient || local.empty()) {
        std::fill(out.begin(), out.end(), top);
        return;
    }
    float lo = local[0].y, hi = local[0].y;
    for (Vec2 q : local) lo = std::min(lo, q.y), hi = std::max(hi, q.y);
    for (size_t i = 0; i < local.size(); ++i) {
        float t = hi > lo ? (local[i].y - lo) / (hi - lo) : 1.0f;
        out[i] = Color::Lerp(bottom, top, t);
    }
}

void DrawShape(const ShapeRenderer& r, const Xf& xf0, Painter& p) {
    Color tint = r.MaterialColor();
    Color fill = WithOpacity(r.fillColor * tint, r.opacity);
    Color bottom = WithOpacity(r.gradientColor * tint, r.opacity);
    Color line = WithOpacity(r.outlineColor * tint, r.opacity);
    Scratch& s = S();
    Xf xf = xf0;
    float ppu = xf.MaxScale();
    if (r.shape == ShapeKind::Ring) {
        float radius = r.size.x * 0.5f - r.thickness * 0.5f;
        float arc = std::clamp(r.arcDegrees, -360.0f, 360.0f);
        bool closed = std::fabs(arc) >= 360.0f;
        xf.Squash(r.offset.y - r.size.x * 0.5f, r.VerticalSquash());
        int full = Painter::CircleSegments(std::fabs(radius) * ppu);
        int n = std::max(2, static_cast<int>(std::ceil(full * std::fabs(arc) / 360.0f)));
        s.local.clear();
        for (int i = 0; i < (closed ? n : n + 1); ++i) {
            float a = (r.startDegrees + arc * i / n) * kDeg2Rad;
            s.local.push_back({r.offset.x + radius * std::cos(a), r.offset.y + radius * std::sin(a)});
        }
        GradientColors(r, fill, bottom, s.local, s.colors);
        s.px.resize(s.local.size());
        for (size_t i = 0; i < s.local.size(); ++i) s.px[i] = xf(s.local[i]);
        s.widths.assign(s.local.size(), r.thickness * 0.5f * xf.Scale());
        p.Stroke(s.px.data(), s.widths.data(), s.colors.data(), static_cast<int>(s.px.size()), closed, r.roundCaps);
        if (r.outlineWidth > 0 && line.a > 0 && closed) {
            for (float rr : {r.size.x * 0.5f, r.size.x * 0.5f - r.thickness}) {
                for (size_t i = 0; i < s.local.size(); ++i) {
                    float a = 2 * kPi * i / s.local.size();
                    s.px[i] = xf({r.offset.x + rr * std::cos(a), r.offset.y + rr * std::sin(a)});
                }
                s.colors.assign(s.px.size(), line);
                s.widths.assign(s.px.size(), r.outlineWidth * 0.5f * xf.Scale());
                p.Stroke(s.px.data(), s.widths.data(), s.colors.data(), static_cast<int>(s.px.size()), true, false);
            }
        }
        return;
    }
    ShapeOutline(r, ppu, s.local);
    if (s.local.size() < 3) return;
    float y0 = s.local[0].y;
    for (Vec2 q : s.local) y0 = std::min(y0, q.y);
    xf.Squash(y0, r.VerticalSquash());
    GradientColors(r, fill, bottom, s.local, s.colors);
    s.px.resize(s.local.size());
    for (size_t i = 0; i < s.local.size(); ++i) s.px[i] = xf(s.local[i]);
    const int n = static_cast<int>(s.px.size());
    if (fill.a > 0 || (r.gradient && bottom.a > 0)) {
        if (r.shape == ShapeKind::Polygon) p.FillPolygon(s.px.data(), s.colors.data(), n);
        else p.FillConvex(s.px.data(), s.colors.data(), n);
    }
    if (r.outlineWidth > 0 && line.a > 0) {
        s.colors.assign(s.px.size(), line);
        s.widths.assign(s.px.size(), r.outlineWidth * 0.5f * xf.Scale());
        p.Stroke(s.px.data(), s.widths.data(), s.colors.data(), n, true, false);
    }
}

// Catmull-Rom points through pts (pixels), about every 6 pixels.
void SmoothPath(const std::vector<Vec2>& pts, bool loop, std::vector<Vec2>& out) {
    out.clear();
    const int n = static_cast<int>(pts.size());
    auto at = [&](int i) {
        if (loop) return pts[static_cast<size_t>((i % n + n) % n)];
        return pts[static_cast<size_t>(std::clamp(i, 0, n - 1))];
    };
    int spans = loop ? n : n - 1;
    for (int i = 0; i < spans; ++i) {
        Vec2 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        int k = std::clamp(static_cast<int>(Vec2::Distance(p1, p2) / 6.0f), 1, 24);
        for (int j = 0; j < k; ++j) {
            float t = static_cast<float>(j) / k, t2 = t * t, t3 = t2 * t;
            out.push_back((p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
                           (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
                          0.5f);
        }
    }
    if (!loop) out.push_back(pts.back());
}

void DrawLine(const LineRenderer& r, const Xf& xf, const CameraView& view, Painter& p) {
    if (r.points.empty()) return;
    Scratch& s = S();
    s.px.resize(r.points.size());
    for (size_t i = 0; i < r.points.size(); ++i)
        s.px[i] = r.useWorldSpace ? view.WorldToPixel(r.points[i].xy()) : xf(r.points[i].xy());
    float unit = r.useWorldSpace ? view.pixelsPerUnit : xf.Scale();
    if (r.smooth && s.px.size() > 2) {
        SmoothPath(s.px, r.loop, s.smooth);
        std::swap(s.px, s.smooth);
    }
    const size_t n = s.px.size();
    // Width and colour follow the distance along the line.
    s.widths.resize(n);
    s.colors.resize(n);
    float total = 0;
    for (size_t i = 1; i < n; ++i) total += Vec2::Distance(s.px[i - 1], s.px[i]);
    Color tint = r.MaterialColor();
    float along = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i > 0) along += Vec2::Distance(s.px[i - 1], s.px[i]);
        float t = total > 0 ? along / total : 0;
        s.widths[i] = Mathf::LerpUnclamped(r.startWidth, r.endWidth, t) * 0.5f * unit;
        s.colors[i] = Color::Lerp(r.startColor, r.endColor, t) * tint;
    }
    p.Stroke(s.px.data(), s.widths.data(), s.colors.data(), static_cast<int>(n), r.loop, r.roundCaps);
}

void DrawText(const TextRenderer& r, const Xf& xf, Painter& p, RenderContext& ctx) {
    Color c = WithOpacity(r.color * r.MaterialColor(), r.opacity);
    if (r.text.empty() || c.a <= 0 || r.fontSize <= 0) return;
    std::shared_ptr<Font> font = r.font ? r.font : Font::Default();
    if (!font) return;
    int pixels = std::clamp(static_cast<int>(std::lround(r.fontSize * xf.ay.Length())), 4, 512);
    int wrapAlign = r.alignment == TextAlignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                    : r.alignment == TextAlignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                          : TTF_WRAPPED_ALIGN_CENTER;
    const RenderContext::TextEntry& e = CachedText(ctx, r.CreationIndex(), r.text, *font, pixels, wrapAlign);
    if (!e.texture) return;
    float w = e.w * r.fontSize / pixels, h = e.h * r.fontSize / pixels;
    float x0 = r.alignment == TextAlignment::Left ? 0 : r.alignment == TextAlignment::Right ? -w : -w * 0.5f;
    float y0 = -h * 0.5f;
    Vec2 corners[4] = {xf({x0, y0 + h}), xf({x0 + w, y0 + h}), xf({x0 + w, y0}), xf({x0, y0})};
    Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    p.UseTexture(e.texture);
    p.Quad(corners, uvs, c);
}

// Particle pictures by sprite name: the built-in "circle", "square" and "star", or a texture path.
struct ParticleLook {
    enum Kind { Circle, Square, Star, Picture } kind = Circle;
    std::shared_ptr<Texture> texture;
};

const ParticleLook& LookFor(const std::string& sprite) {
    static std::unordered_map<std::string, ParticleLook> looks;
    auto it = looks.find(sprite);
    if (it != looks.end()) return it->second;
    ParticleLook look;
    if (sprite == "square") look.kind = ParticleLook::Square;
    else if (sprite == "star") look.kind = ParticleLook::Star;
    else if (!sprite.empty() && sprite != "circle") {
        look.texture = Resources::Load<Texture>(sprite);
        look.kind = look.texture ? ParticleLook::Picture : ParticleLook::Circle;
    }
    return looks.emplace(sprite, std::move(look)).first->second;
}

void DrawParticles(const ParticleSystem& ps, const CameraView& view, Painter& p, RenderContext& ctx) {
    const auto& particles = ps.Particles();
    if (particles.empty()) return;
    const ParticleLook& look = LookFor(ps.sprite);
    bool local = ps.simulationSpace == SimulationSpace::Local;
    Xf xf = MakeXf(ps.GetTransform(), view);
    float unit = local ? xf.Scale() : view.pixelsPerUnit;
    SDL_Texture* tex = look.kind == ParticleLook::Picture ? ctx.TextureFor(*look.texture) : nullptr;
    Scratch& s = S();
    for (const Particle& q : particles) {
        if (q.color.a <= 0 || q.size <= 0) continue;
        Vec2 c = local ? xf(q.position.xy()) : view.WorldToPixel(q.position.xy());
        float r = q.size * 0.5f * unit;
        // Screen y points down, so a positive (counter-clockwise) rotation turns the other way here.
        float a = -q.rotation * kDeg2Rad;
        Vec2 ux{std::cos(a), std::sin(a)}, uy{-ux.y, ux.x};
        switch (look.kind) {
            case ParticleLook::Picture: {
                if (!tex) break;
                p.UseTexture(tex);
                Vec2 corners[4] = {c - ux * r - uy * r, c + ux * r - uy * r, c + ux * r + uy * r, c - ux * r + uy * r};
                Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                p.Quad(corners, uvs, q.color);
                break;
            }
            case ParticleLook::Square: {
                Vec2 corners[4] = {c - ux * r - uy * r, c + ux * r - uy * r, c + ux * r + uy * r, c - ux * r + uy * r};
                s.colors.assign(4, q.color);
                p.FillConvex(corners, s.colors.data(), 4);
                break;
            }
            case ParticleLook::Star: {
                s.px.clear();
                for (int i = 0; i < 10; ++i) {
                    float t = kPi / 2 + i * kPi / 5;
                    float rr = i % 2 == 0 ? r : r * 0.45f;
                    s.px.push_back(c + ux * (std::cos(t) * rr) - uy * (std::sin(t) * rr));
                }
                s.colors.assign(10, q.color);
                p.FillPolygon(s.px.data(), s.colors.data(), 10);
                break;
            }
            case ParticleLook::Circle: {
                int n = Painter::CircleSegments(r);
                s.px.resize(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    float t = 2 * kPi * i / n;
                    s.px[static_cast<size_t>(i)] = c + Vec2{std::cos(t), std::sin(t)} * r;
                }
                s.colors.assign(static_cast<size_t>(n), q.color);
                p.FillConvex(s.px.data(), s.colors.data(), n);
                break;
            }
        }
    }
}

// One draw in the frame's order: a renderer or a particle system.
struct Item {
    Renderer* r;
    const ParticleSystem* ps;
    float z;
    int32_t order;
    uint64_t creation;
};

// ---- The UI's drawing (platform/ui walks its canvases and asks for these) ----

class UiPainterSdl final : public UiPainter {
public:
    UiPainterSdl(Painter& p, RenderContext& ctx, const Viewport& v)
        : p_(p),
          ctx_(ctx),
          sx_(static_cast<float>(v.w) / Screen::Width()),
          sy_(static_cast<float>(v.h) / Screen::Height()),
          ox_(static_cast<float>(v.x)),
          oy_(static_cast<float>(v.y + v.h)) {}

    void Polygon(const Vec2* points, int n, Color color) override {
        Scratch& s = S();
        s.px.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) s.px[static_cast<size_t>(i)] = Px(points[i]);
        s.colors.assign(static_cast<size_t>(n), color);
        p_.UseTexture(nullptr);
        p_.FillPolygon(s.px.data(), s.colors.data(), n);
    }

    void TexturedFan(const Vec2* points, const Vec2* uvs, int n, const Texture& texture, Color color) override {
        SDL_Texture* t = ctx_.TextureFor(texture);
        if (!t) return;
        p_.UseTexture(t);
        // One triangle at a time, as quads with a repeated corner (the painter's textured primitive).
        for (int i = 1; i + 1 < n; ++i) {
            Vec2 c[4] = {Px(points[0]), Px(points[i]), Px(points[i + 1]), Px(points[i + 1])};
            Vec2 uv[4] = {Uv(uvs[0]), Uv(uvs[i]), Uv(uvs[i + 1]), Uv(uvs[i + 1])};
            p_.Quad(c, uv, color);
        }
    }

    void Label(uint64_t key, const std::string& text, const Font& font, float fontSize, TextAnchor alignment,
               const UiRect& box, Color color) override {
        Draw(key, text, font, fontSize, alignment, box, color, PixelsFor(fontSize), 0);
    }

    void FittedLabel(uint64_t key, const std::string& text, const Font& font, float fontSize, TextAnchor alignment,
                     const UiRect& box, Color color, const TextFit& fit) override {
        int pixels = PixelsFor(fontSize);
        int wrap = fit.wrap ? std::max(1, static_cast<int>(std::lround(box.Width() * sx_))) : 0;
        if (fit.minFontSize > 0) {
            int floor = std::min(pixels, PixelsFor(fit.minFontSize));
            pixels = FitPixels(key, text, font, pixels, floor, wrap, static_cast<int>(std::lround(box.Width() * sx_)),
                               static_cast<int>(std::lround(box.Height() * sy_)));
        }
        Draw(key, text, font, fontSize * pixels / PixelsFor(fontSize), alignment, box, color, pixels, wrap);
    }

private:
    int PixelsFor(float fontSize) const { return std::clamp(static_cast<int>(std::lround(fontSize * sy_)), 4, 512); }

    // The text's picture at pixels (wrapped at wrap drawable pixels), sized as fontSize reference
    // pixels and placed in the box by the alignment.
    void Draw(uint64_t key, const std::string& text, const Font& font, float fontSize, TextAnchor alignment,
              const UiRect& box, Color color, int pixels, int wrap) {
        int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
        int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
        // UI texts share the text cache with the world's renderers; the top bit keeps their keys apart.
        int wrapAlign = column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                        : column == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                      : TTF_WRAPPED_ALIGN_CENTER;
        const RenderContext::TextEntry& e =
            CachedText(ctx_, key | (uint64_t{1} << 63), text, font, pixels, wrapAlign, wrap);
        if (!e.texture) return;
        float w = e.w * fontSize / pixels, h = e.h * fontSize / pixels;
        float x0 = column == 0 ? box.min.x : column == 2 ? box.max.x - w : box.Center().x - w * 0.5f;
        float y0 = row == 0 ? box.max.y - h : row == 2 ? box.min.y : box.Center().y - h * 0.5f;
        Vec2 corners[4] = {Px({x0, y0 + h}), Px({x0 + w, y0 + h}), Px({x0 + w, y0}), Px({x0, y0})};
        Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        p_.UseTexture(e.texture);
        p_.Quad(corners, uvs, color);
    }

    Vec2 Px(Vec2 r) const { return {ox_ + r.x * sx_, oy_ - r.y * sy_}; }
    static Vec2 Uv(Vec2 uv) { return {uv.x, 1 - uv.y}; }
    Painter& p_;
    RenderContext& ctx_;
    float sx_, sy_, ox_, oy_;
};

}  // namespace

namespace {
std::vector<std::shared_ptr<Texture>>& PendingPreloads() {
    static std::vector<std::shared_ptr<Texture>> pending;
    return pending;
}
}  // namespace

void RenderSystem::Preload(std::shared_ptr<Texture> texture) {
    auto& pending = PendingPreloads();
    if (texture && std::find(pending.begin(), pending.end(), texture) == pending.end())
        pending.push_back(std::move(texture));
}

DrawStats RenderSystem::Draw(SDL_Renderer* renderer, const Viewport& viewport) {
    DrawStats stats;
    RenderContext& ctx = ContextFor(renderer);
    ++ctx.frame;
    for (const auto& t : PendingPreloads()) ctx.StartDecode(t);
    PendingPreloads().clear();
    ctx.CollectDecoded();
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 10, 10, 14, 255);
    SDL_RenderClear(renderer);
    Camera* camera = Camera::Main();
    SDL_Rect clip{viewport.x, viewport.y, viewport.w, viewport.h};
    SDL_Color bg = ToSdl(camera ? camera->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1});
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer, &clip);
    if (!camera || viewport.w <= 0 || viewport.h <= 0) return stats;
    SDL_RenderSetClipRect(renderer, &clip);

    static std::vector<Item> items;
    static std::vector<ParticleSystem*> systems;
    items.clear();
    for (Renderer* r : Renderer::All())
        if (r->Alive() && r->IsActiveAndEnabled())
            items.push_back({r, nullptr, r->GetTransform().Position().z, r->sortingOrder, r->CreationIndex()});
    systems.clear();
    if (Scene* scene = Engine::ActiveScene()) scene->FindAll(systems);
    static std::vector<Item> overUi;
    overUi.clear();
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i]->Enabled() && systems[i]->ParticleCount() > 0 && systems[i]->overUI)
            overUi.push_back(
                {nullptr, systems[i], systems[i]->GetTransform().Position().z, systems[i]->sortingOrder, i});
        else if (systems[i]->Enabled() && systems[i]->ParticleCount() > 0)
            // After the renderers of the same layer and order, in scene order among themselves.
            items.push_back({nullptr, systems[i], systems[i]->GetTransform().Position().z, systems[i]->sortingOrder,
                             UINT64_MAX / 2 + i});
    auto inDrawOrder = [](const Item& a, const Item& b) {
        if (a.z != b.z) return a.z > b.z;
        if (a.order != b.order) return a.order < b.order;
        return a.creation < b.creation;
    };
    std::sort(items.begin(), items.end(), inDrawOrder);
    std::sort(overUi.begin(), overUi.end(), inDrawOrder);

    RenderInterpolation& between = RenderInterpolation::Instance();
    between.Prepare();
    CameraView view = camera->ViewFor(viewport);
    view.center = between.PoseFor(camera->GetGameObject())(camera->GetTransform().Position()).xy();
    {
        Painter painter(renderer);
        for (const Item& it : items) {
            if (it.ps) {
                DrawParticles(*it.ps, view, painter, ctx);
                ++stats.renderers;
                continue;
            }
            Renderer* r = it.r;
            Xf xf = MakeXf(r->GetTransform(), view);
            if (auto* sp = dynamic_cast<SpriteRenderer*>(r)) DrawSprite(*sp, xf, painter, ctx);
            else if (auto* sh = dynamic_cast<ShapeRenderer*>(r)) DrawShape(*sh, xf, painter);
            else if (auto* ln = dynamic_cast<LineRenderer*>(r)) DrawLine(*ln, xf, view, painter);
            else if (auto* tx = dynamic_cast<TextRenderer*>(r)) DrawText(*tx, xf, painter, ctx);
            else continue;
            ++stats.renderers;
        }
        // The UI over the world.
        UiPainterSdl ui(painter, ctx, viewport);
        UiSystem::Instance().Draw(ui);
        // Effects played at UI elements, over every canvas.
        for (const Item& it : overUi) {
            DrawParticles(*it.ps, view, painter, ctx);
            ++stats.renderers;
        }
        painter.Flush();
        stats.batches = painter.Batches();
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    if (ctx.frame % 30 == 0) ctx.EvictTexts();
    return stats;
}

void RenderSystem::ReleaseCaches(SDL_Renderer* renderer) { Contexts().erase(renderer); }

bool RenderSystem::SavePng(SDL_Renderer* renderer, const Viewport& v, const std::string& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, v.w, v.h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    SDL_Rect r{v.x, v.y, v.w, v.h};
    bool ok = SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok) Log::Error("Screenshot not written: " + file + ": " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

bool RenderSystem::RenderOffscreenPng(int width, int height, const std::string& file) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!target) return false;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    if (!r) {
        SDL_FreeSurface(target);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    Draw(r, LetterboxViewport(width, height, Screen::Width(), Screen::Height()));
    SDL_RenderPresent(r);
    ReleaseCaches(r);
    bool ok = IMG_SavePNG(target, file.c_str()) == 0;
    if (!ok) Log::Error("Screenshot not written: " + file + ": " + SDL_GetError());
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return ok;
}

}  // namespace hop
