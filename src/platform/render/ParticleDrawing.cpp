/*
 * Turns visible particles into shapes in pixel space and adds them to a geometry batch. LookFor
 * settles once per sprite name which shape or texture to use. DrawParticles then works out a
 * centre, a pixel radius and two turned axes for each particle and builds the shape from them,
 * using the DrawScratch buffers for outlines and colours, which are refilled for each shape that
 * needs them.
 */
#include "platform/render/ParticleDrawing.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/graphics/Texture.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/DrawScratch.h"
#include "platform/render/GeometryBatch.h"
#include "platform/render/RenderContext.h"
#include "platform/render/WorldDrawing.h"

namespace hop {

namespace {

// Particle pictures by sprite name: the built-in "circle", "square" and "star", or a texture path.
struct ParticleLook {
    enum Kind { Circle, Square, Star, Picture } kind = Circle;
    std::shared_ptr<Texture> texture;
};

// A texture that fails to load is remembered as a circle, so loading is not tried again on later
// draws. The returned reference survives later insertions, since unordered_map does not move its
// elements.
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

}  // namespace

void DrawParticles(const ParticleSystem& ps, const CameraView& view, GeometryBatch& batch, RenderContext& ctx) {
    const auto& particles = ps.Particles();
    if (particles.empty()) return;
    const ParticleLook& look = LookFor(ps.sprite);
    bool local = ps.simulationSpace == SimulationSpace::Local;
    LocalToPixels xf = LocalToPixels::Of(ps.GetTransform(), view);
    // Sizes must follow the same mapping as positions: the emitter's scale for local particles,
    // the camera's otherwise.
    float unit = local ? xf.Scale() : view.pixelsPerUnit;
    SDL_Texture* tex = look.kind == ParticleLook::Picture ? ctx.TextureFor(*look.texture) : nullptr;
    DrawScratch& s = DrawScratch::Get();
    for (const Particle& q : particles) {
        if (q.color.a <= 0 || q.size <= 0) continue;
        Vec2 c = local ? xf(q.position.xy()) : view.WorldToPixel(q.position.xy());
        // The size is a full width: 0.2 at 100 pixels per unit gives 0.2 * 0.5 * 100 = 10 pixels.
        float r = q.size * 0.5f * unit;
        // Screen y points down, so a positive (counter-clockwise) rotation turns the other way here.
        float a = -q.rotation * kDeg2Rad;
        // At rotation 0, ux points right and uy down the screen. At 90 degrees ux becomes (0, -1),
        // so the particle's right side faces up.
        Vec2 ux{std::cos(a), std::sin(a)}, uy{-ux.y, ux.x};
        switch (look.kind) {
            case ParticleLook::Picture: {
                if (!tex) break;
                batch.UseTexture(tex);
                // Starts at the top left and goes round by the top right, in step with uvs;
                // changing the order of one alone would flip or twist the picture.
                Vec2 corners[4] = {c - ux * r - uy * r, c + ux * r - uy * r, c + ux * r + uy * r, c - ux * r + uy * r};
                Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                batch.Quad(corners, uvs, q.color);
                break;
            }
            case ParticleLook::Square: {
                Vec2 corners[4] = {c - ux * r - uy * r, c + ux * r - uy * r, c + ux * r + uy * r, c - ux * r + uy * r};
                s.colors.assign(4, q.color);
                batch.FillConvex(corners, s.colors.data(), 4);
                break;
            }
            case ParticleLook::Star: {
                // Points are appended below, so those of the previous shape must go first.
                s.px.clear();
                for (int i = 0; i < 10; ++i) {
                    // Ten points 36 degrees apart alternate between tip and notch: r = 10 gives
                    // radii 10, 4.5, 10 and so on. Starting at a quarter turn and subtracting uy
                    // puts the first tip at the top. The notches make the outline concave, hence
                    // FillPolygon.
                    float t = kPi / 2 + static_cast<float>(i) * kPi / 5;
                    float rr = i % 2 == 0 ? r : r * 0.45f;
                    s.px.push_back(c + ux * (std::cos(t) * rr) - uy * (std::sin(t) * rr));
                }
                s.colors.assign(10, q.color);
                batch.FillPolygon(s.px.data(), s.colors.data(), 10);
                break;
            }
            case ParticleLook::Circle: {
                // Rotation does not show on a plain circle, so ux and uy are left out.
                int n = GeometryBatch::CircleSegments(r);
                s.px.resize(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                    float t = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
                    s.px[static_cast<size_t>(i)] = c + Vec2{std::cos(t), std::sin(t)} * r;
                }
                s.colors.assign(static_cast<size_t>(n), q.color);
                batch.FillConvex(s.px.data(), s.colors.data(), n);
                break;
            }
        }
    }
}

}  // namespace hop
