/*
 * Draws a frame from one sorted list. DrawList::Collect gathers the enabled renderers and the
 * particle systems that have particles, and sorts them; Draw then clears the output, paints the
 * background and sends world items, the UI and the over-UI particles through one GeometryBatch, so
 * the order of submission decides what covers what. The list is a function static that keeps its
 * capacity between frames, so one Draw must finish before another begins.
 */
#include "platform/render/RenderSystem.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/graphics/Camera.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/GeometryBatch.h"
#include "platform/render/Interpolation.h"
#include "platform/render/ParticleDrawing.h"
#include "platform/render/RenderContext.h"
#include "platform/render/Renderer.h"
#include "platform/render/SdlUiPainter.h"
#include "platform/render/WorldDrawing.h"
#include "platform/ui/UiSystem.h"

namespace hop {

namespace {

// One draw in the frame's order: a renderer or a particle system.
struct Item {
    // Exactly one of r and ps is set; the draw loop tests ps to choose the path.
    const Renderer* r;
    const ParticleSystem* ps;
    float z;
    int32_t order;
    uint64_t creation;
};

// What sorts later is drawn later and covers the rest: z 5 comes before z 0 whatever their orders,
// and at equal z order 1 comes before order 2. The last key matters because std::sort is not
// stable; without it, equal items could swap places between frames and flicker.
bool InDrawOrder(const Item& a, const Item& b) {
    if (a.z != b.z) return a.z > b.z;
    if (a.order != b.order) return a.order < b.order;
    return a.creation < b.creation;
}

// The frame's draws: world renderers and particle systems in draw order, and the particle systems
// drawn over the UI in theirs. Kept across frames so that a frame allocates nothing.
struct DrawList {
    std::vector<Item> world, overUi;
    std::vector<ParticleSystem*> systems;

    void Collect() {
        world.clear();
        overUi.clear();
        for (Renderer* r : Renderer::All())
            if (r->Alive() && r->IsActiveAndEnabled())
                world.push_back({r, nullptr, r->GetTransform().Position().z, r->sortingOrder, r->CreationIndex()});
        // Cleared even when there is no active scene, or the loop below would follow pointers left
        // from an earlier frame.
        systems.clear();
        if (Scene* scene = Engine::ActiveScene()) scene->FindAll(systems);
        for (size_t i = 0; i < systems.size(); ++i) {
            const ParticleSystem* ps = systems[i];
            if (!ps->Enabled() || ps->ParticleCount() <= 0) continue;
            float z = ps->GetTransform().Position().z;
            // The over-UI list holds no renderers, so the bare index settles ties there. In the
            // world list the offset puts it above the renderers' creation numbers, which count up
            // from 1.
            if (ps->overUI) overUi.push_back({nullptr, ps, z, ps->sortingOrder, i});
            // After the renderers of the same layer and order, in scene order among themselves.
            else world.push_back({nullptr, ps, z, ps->sortingOrder, UINT64_MAX / 2 + i});
        }
        std::sort(world.begin(), world.end(), InDrawOrder);
        std::sort(overUi.begin(), overUi.end(), InDrawOrder);
    }
};

}  // namespace

void RenderSystem::Preload(std::shared_ptr<Texture> texture) { RenderContext::Preload(std::move(texture)); }

void RenderSystem::ReleaseCaches(SDL_Renderer* renderer) { RenderContext::Release(renderer); }

DrawStats RenderSystem::Draw(SDL_Renderer* renderer, const Viewport& viewport) {
    DrawStats stats;
    RenderContext& ctx = RenderContext::For(renderer);
    ctx.BeginFrame();
    // SDL offsets drawing by its own viewport, so that is reset to the whole output; the letterbox
    // offset comes from viewport.x and viewport.y instead.
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    // This colour stays visible in the bars around the game viewport.
    SDL_SetRenderDrawColor(renderer, 10, 10, 14, 255);
    SDL_RenderClear(renderer);
    Camera* camera = Camera::Main();
    SDL_Rect clip{viewport.x, viewport.y, viewport.w, viewport.h};
    SDL_Color bg = ToSdl(camera ? camera->backgroundColor : Color{0.1f, 0.1f, 0.12f, 1});
    SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
    SDL_RenderFillRect(renderer, &clip);
    // Without a camera or a usable viewport the frame is only the background: no UI is drawn and
    // the counts stay zero.
    if (!camera || viewport.w <= 0 || viewport.h <= 0) return stats;
    SDL_RenderSetClipRect(renderer, &clip);

    static DrawList list;
    list.Collect();

    RenderInterpolation& between = RenderInterpolation::Instance();
    between.Prepare();
    CameraView view = camera->ViewFor(viewport);
    // Only the centre is replaced, by the camera position passed through its object's pose; the
    // scale stays as ViewFor gave it.
    view.center = between.PoseFor(camera->GetGameObject())(camera->GetTransform().Position()).xy();
    {
        GeometryBatch batch(renderer);
        for (const Item& it : list.world) {
            if (it.ps) DrawParticles(*it.ps, view, batch, ctx);
            else if (!DrawWorldRenderer(*it.r, view, batch, ctx)) continue;
            // A world renderer whose draw call returns false is not counted; a particle system in
            // the list is.
            ++stats.renderers;
        }
        // The UI over the world.
        SdlUiPainter ui(batch, ctx, viewport);
        UiSystem::Instance().Draw(ui);
        // Effects played at UI elements, over every canvas.
        for (const Item& it : list.overUi) {
            DrawParticles(*it.ps, view, batch, ctx);
            ++stats.renderers;
        }
        // Flushed while the clip rectangle is still set, so that pending geometry is cut at the
        // viewport's edge. The count is read afterwards to take in this last flush.
        batch.Flush();
        stats.batches = batch.Batches();
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    ctx.EndFrame();
    return stats;
}

}  // namespace hop
