#pragma once
// FrameCapture: frames written out as PNG files — the window's drawn frame (screenshots), or a frame
// drawn offscreen through SDL's software renderer (headless runs, tests, the editor's thumbnails).

#include <string>

#include "platform/graphics/View.h"

struct SDL_Renderer;

namespace hop {

class FrameCapture {
public:
    // Writes the viewport's pixels (after RenderSystem::Draw, before present) as a PNG; false on failure.
    static bool SavePng(SDL_Renderer* renderer, const Viewport& viewport, const std::string& file);
    // Draws the active scene offscreen at width x height through SDL's software renderer and writes it
    // as a PNG; false on failure.
    static bool RenderOffscreenPng(int width, int height, const std::string& file);
};

}  // namespace hop
