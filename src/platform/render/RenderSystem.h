#pragma once
// Draws the active scene through an SDL renderer into the letterboxed game viewport.

#include <string>

#include "platform/render/Window.h"

namespace hop {

class RenderSystem {
public:
    // Draws one frame of the active scene into viewport of renderer.
    static void Draw(SDL_Renderer* renderer, const Viewport& viewport);
    // Writes the viewport's pixels (after Draw, before present) as a PNG; false on failure.
    static bool SavePng(SDL_Renderer* renderer, const Viewport& viewport, const std::string& file);
    // Headless: draws the active scene offscreen at width x height through the software renderer
    // and writes it as a PNG.
    static bool RenderOffscreenPng(int width, int height, const std::string& file);
};

}  // namespace hop
