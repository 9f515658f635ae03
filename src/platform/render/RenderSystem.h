#pragma once
// Draws the active scene through an SDL renderer into the letterboxed game viewport: the main
// camera's background, then every enabled renderer in layers by world z (farther first), then by
// sorting order, then by creation; then the UI, then the particles played over the UI.
// The rooms it draws through: RenderContext (pictures, fonts, texts), WorldDrawing, ParticleDrawing,
// SdlUiPainter; FrameCapture writes frames out (docs/rendering.md has the map).

#include <memory>

#include "platform/graphics/View.h"

struct SDL_Renderer;

namespace hop {

class Texture;

struct DrawStats {
    int renderers = 0;  // renderers drawn
    int batches = 0;    // SDL_RenderGeometry calls
};

class RenderSystem {
public:
    // Draws one frame of the active scene into viewport of renderer (whose whole output is cleared).
    static DrawStats Draw(SDL_Renderer* renderer, const Viewport& viewport);
    // Decodes texture at the start of the next Draw instead of when it is first drawn, so that the
    // pictures a level build brings cost the start-up frame rather than a frame in play.
    static void Preload(std::shared_ptr<Texture> texture);
    // Frees the textures cached for renderer (call before destroying it).
    static void ReleaseCaches(SDL_Renderer* renderer);
};

}  // namespace hop
