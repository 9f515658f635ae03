/*
 * Turns drawn pixels into PNG files through a 32-bit SDL surface, filled either by reading back a
 * live renderer or by drawing the scene with a temporary software renderer that targets the
 * surface directly.
 */
#include "platform/render/FrameCapture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderSystem.h"

namespace hop {

bool FrameCapture::SavePng(SDL_Renderer* renderer, const Viewport& v, const std::string& file) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, v.w, v.h, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!s) return false;
    SDL_Rect r{v.x, v.y, v.w, v.h};
    // The && keeps a failed read from leaving a PNG of unfilled pixels.
    bool ok = SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_ABGR8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, file.c_str()) == 0;
    if (!ok) Log::Error("Screenshot not written: " + file + ": " + SDL_GetError());
    SDL_FreeSurface(s);
    return ok;
}

bool FrameCapture::RenderOffscreenPng(int width, int height, const std::string& file) {
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
    if (!target) return false;
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    if (!r) {
        SDL_FreeSurface(target);
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    RenderSystem::Draw(r, LetterboxViewport(width, height, Screen::Width(), Screen::Height()));
    // SDL queues draw commands; presenting runs them, so the target holds the finished picture
    // before it is saved.
    SDL_RenderPresent(r);
    // Must come before SDL_DestroyRenderer, which frees the textures that belong to the renderer.
    RenderSystem::ReleaseCaches(r);
    bool ok = IMG_SavePNG(target, file.c_str()) == 0;
    if (!ok) Log::Error("Screenshot not written: " + file + ": " + SDL_GetError());
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return ok;
}

}  // namespace hop
