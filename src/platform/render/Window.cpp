#include "platform/render/Window.h"

#include <SDL2/SDL.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"

namespace hop {

namespace {
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
bool g_focus = true;
bool g_minimised = false;

Vec2 ToReference(int wx, int wy) {
    // Window coordinates (points) to drawable pixels, then into the letterboxed reference screen.
    int ww, wh, dw, dh;
    SDL_GetWindowSize(g_window, &ww, &wh);
    SDL_GetRendererOutputSize(g_renderer, &dw, &dh);
    float px = ww > 0 ? wx * static_cast<float>(dw) / ww : 0;
    float py = wh > 0 ? wy * static_cast<float>(dh) / wh : 0;
    Viewport v = Window::GameViewport();
    float rx = (px - v.x) / (v.w > 0 ? v.w : 1) * Screen::Width();
    float ry = (1.0f - (py - v.y) / (v.h > 0 ? v.h : 1)) * Screen::Height();
    return {rx, ry};
}
}  // namespace

bool Window::Open(int width, int height, const std::string& title) {
    if (g_window) return true;
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("Window not opened: ") + SDL_GetError());
        return false;
    }
    g_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!g_window) {
        Log::Error(std::string("Window not opened: ") + SDL_GetError());
        return false;
    }
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!g_renderer) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    if (!g_renderer) {
        Log::Error(std::string("Renderer not created: ") + SDL_GetError());
        Close();
        return false;
    }
    SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_BLEND);
    return true;
}

void Window::Close() {
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (g_window) SDL_DestroyWindow(g_window);
    g_renderer = nullptr;
    g_window = nullptr;
}

bool Window::IsOpen() { return g_window != nullptr; }
SDL_Renderer* Window::Renderer() { return g_renderer; }
SDL_Window* Window::Handle() { return g_window; }

Viewport Window::GameViewport() {
    Viewport v;
    if (!g_renderer) return v;
    int dw, dh;
    SDL_GetRendererOutputSize(g_renderer, &dw, &dh);
    float aspect = static_cast<float>(Screen::Width()) / Screen::Height();
    if (dw > dh * aspect) {
        v.h = dh;
        v.w = static_cast<int>(dh * aspect + 0.5f);
    } else {
        v.w = dw;
        v.h = static_cast<int>(dw / aspect + 0.5f);
    }
    v.x = (dw - v.w) / 2;
    v.y = (dh - v.h) / 2;
    return v;
}

bool Window::PumpEvents() {
    bool keepGoing = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: keepGoing = false; break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::Push({PointerType::Down, ToReference(e.button.x, e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID && Input::PointerHeld())
                    Input::Push({PointerType::Move, ToReference(e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    Input::Push({PointerType::Up, ToReference(e.button.x, e.button.y)});
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        if (!g_focus) Engine::SendFocus(g_focus = true);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        if (g_focus) Engine::SendFocus(g_focus = false);
                        break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        if (!g_minimised) Engine::SendPause(g_minimised = true);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        if (g_minimised) Engine::SendPause(g_minimised = false);
                        break;
                }
                break;
        }
    }
    return keepGoing;
}

void Window::Present() {
    if (g_renderer) SDL_RenderPresent(g_renderer);
}

}  // namespace hop
