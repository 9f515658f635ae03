#pragma once
// ParticleDrawing: a particle system's live particles as Painter geometry in drawable pixels. Each
// particle is a feathered circle, a square or a five-point star (sprite "circle", "square", "star"),
// or else the texture its sprite names, drawn as a tinted quad; turned by its rotation, in world or
// emitter-local space. Render-layer internal.

namespace hop {

class ParticleSystem;
class Painter;
class RenderContext;
struct CameraView;

void DrawParticles(const ParticleSystem& ps, const CameraView& view, Painter& painter, RenderContext& ctx);

}  // namespace hop
