#pragma once
// ParticleDrawing: a particle system's live particles as geometry in drawable pixels (a GeometryBatch).
// Each particle is a feathered circle, a square or a five-point star (sprite "circle", "square",
// "star"), or else the texture its sprite names, drawn as a tinted quad; turned by its rotation, in
// world or emitter-local space. Render-layer internal.

namespace hop {

class ParticleSystem;
class GeometryBatch;
class RenderContext;
struct CameraView;

void DrawParticles(const ParticleSystem& ps, const CameraView& view, GeometryBatch& batch, RenderContext& ctx);

}  // namespace hop
