#include "platform/render/RenderSystem.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <vector>

#include "platform/engine/Log.h"

namespace hop {

void RenderSystem::Draw(SDL_Renderer* renderer, const Viewport& viewport) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderClear(renderer);
    SDL_Rect r{viewport.x, viewport.y, viewport.w, viewport.h};
    SDL_SetRenderDrawColor(renderer, 120, 190, 240, 255);
    SDL_RenderFillRect(renderer, &r);
}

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
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    Viewport v{0, 0, width, height};
    Draw(r, v);
    SDL_RenderPresent(r);
    bool ok = IMG_SavePNG(target, file.c_str()) == 0;
    if (!ok) Log::Error("Screenshot not written: " + file + ": " + SDL_GetError());
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return ok;
}

}  // namespace hop
