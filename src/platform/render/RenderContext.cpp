#include "platform/render/RenderContext.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/graphics/Texture.h"

namespace hop {

// The browser build has no threads: a picture is decoded when it is first needed.
#ifdef __EMSCRIPTEN__
constexpr std::launch kDecodeLaunch = std::launch::deferred;
#else
constexpr std::launch kDecodeLaunch = std::launch::async;
#endif

namespace {

std::map<SDL_Renderer*, std::unique_ptr<RenderContext>>& Contexts() {
    static std::map<SDL_Renderer*, std::unique_ptr<RenderContext>> c;
    return c;
}

std::vector<std::shared_ptr<Texture>>& PendingPreloads() {
    static std::vector<std::shared_ptr<Texture>> pending;
    return pending;
}

// Fonts by (file, pixel size), shared by all renderers.
struct FontCache {
    std::map<std::pair<std::string, int>, TTF_Font*> fonts;
    void Close() {
        for (auto& [k, f] : fonts)
            if (f) TTF_CloseFont(f);
        fonts.clear();
    }
    ~FontCache() {
        Close();
        if (TTF_WasInit()) TTF_Quit();
    }
};

TTF_Font* FontFor(const std::string& file, int pixels) {
    static FontCache cache;
    auto& fonts = cache.fonts;
    if (!TTF_WasInit() && TTF_Init() != 0) return nullptr;
    auto key = std::make_pair(file, pixels);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    // Window resizes make new sizes; drawn texts keep their pictures, so fonts can go.
    if (fonts.size() > 48) cache.Close();
    TTF_Font* f = TTF_OpenFont(file.c_str(), pixels);
    if (!f) Log::Error("Font not loaded: " + file + ": " + TTF_GetError());
    fonts.emplace(key, f);
    return f;
}

// Text pictures are rendered white, so that drawing tints them.
constexpr SDL_Color kWhite{255, 255, 255, 255};

}  // namespace

RenderContext& RenderContext::For(SDL_Renderer* renderer) {
    auto& m = Contexts();
    auto it = m.find(renderer);
    if (it == m.end()) it = m.emplace(renderer, std::make_unique<RenderContext>(renderer)).first;
    return *it->second;
}

void RenderContext::Release(SDL_Renderer* renderer) { Contexts().erase(renderer); }

void RenderContext::Preload(std::shared_ptr<Texture> texture) {
    auto& pending = PendingPreloads();
    if (texture && std::find(pending.begin(), pending.end(), texture) == pending.end())
        pending.push_back(std::move(texture));
}

RenderContext::~RenderContext() {
    for (auto& [id, d] : decoding_)
        if (SDL_Surface* surface = d.surface.get().surface) SDL_FreeSurface(surface);
    for (auto& [id, t] : textures_)
        if (t) SDL_DestroyTexture(t);
    for (auto& [id, e] : texts_)
        if (e.texture) SDL_DestroyTexture(e.texture);
}

void RenderContext::BeginFrame() {
    ++frame_;
    for (const auto& t : PendingPreloads()) StartDecode(t);
    PendingPreloads().clear();
    CollectDecoded();
}

void RenderContext::EndFrame() {
    if (frame_ % 30 == 0) EvictTexts();
}

RenderContext::Decoded RenderContext::DecodeFile(const std::string& file) {
    Decoded d;
    d.surface = IMG_Load(file.c_str());
    if (!d.surface) d.error = SDL_GetError();
    return d;
}

SDL_Texture* RenderContext::TextureFor(const Texture& tex) {
    auto it = textures_.find(tex.Id());
    if (it != textures_.end()) return it->second;
    Decoded d;
    if (auto job = decoding_.find(tex.Id()); job != decoding_.end()) {
        d = job->second.surface.get();  // waits for the worker when it is not done yet
        decoding_.erase(job);
    } else if (!tex.Pixels().empty()) {
        // SDL only reads the pixels: the surface is freed before this returns.
        d.surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(tex.Pixels().data()), tex.Width(),
                                                       tex.Height(), 32, tex.Width() * 4, SDL_PIXELFORMAT_ABGR8888);
        if (!d.surface) d.error = SDL_GetError();
    } else if (!tex.File().empty()) {
        d = DecodeFile(tex.File());
    } else {
        d.error = "no pixels and no file";
    }
    SDL_Texture* t = nullptr;
    if (d.surface) {
        t = SDL_CreateTextureFromSurface(renderer_, d.surface);
        if (!t) d.error = SDL_GetError();
        SDL_FreeSurface(d.surface);
    }
    if (t) {
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    } else {
        if (d.error.empty()) d.error = "no reason given";
        Log::Error("Texture not loaded: " + (tex.File().empty() ? tex.Path() : tex.File()) + ": " + d.error);
    }
    textures_.emplace(tex.Id(), t);
    return t;
}

// Starts decoding a picture file on a worker; it is uploaded once decoded (or when first drawn).
void RenderContext::StartDecode(std::shared_ptr<Texture> tex) {
    if (!tex || tex->File().empty() || textures_.count(tex->Id()) || decoding_.count(tex->Id())) return;
    std::string file = tex->File();
    uint64_t id = tex->Id();
    auto decode = [file] {
        Decoded d = DecodeFile(file);
#ifndef __EMSCRIPTEN__
        // The worker ends here, and SDL frees what it keeps per thread (the error text of a failed
        // decode) only when asked.
        SDL_TLSCleanup();
#endif
        return d;
    };
    decoding_.emplace(id, Decode{std::move(tex), std::async(kDecodeLaunch, decode)});
}

// Uploads one picture whose decoding has finished: an upload of a large picture takes a few
// milliseconds, so they are spread over frames.
void RenderContext::CollectDecoded() {
    for (auto& [id, d] : decoding_)
        if (d.surface.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            std::shared_ptr<Texture> tex = d.texture;
            TextureFor(*tex);  // takes and erases the entry
            return;
        }
}

// Drops texts not drawn for a while (counters change every frame; their old pictures go).
void RenderContext::EvictTexts() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (frame_ - it->second.used > 30) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

const RenderContext::TextPicture& RenderContext::Text(uint64_t key, const std::string& text, const Font& font,
                                                      int pixels, TextLines lines, int wrap) {
    auto& e = texts_[key];
    e.used = frame_;
    if (e.text == text && e.font == font.Id() && e.pixels == pixels && e.wrap == wrap && e.texture) return e;
    if (e.texture) SDL_DestroyTexture(e.texture);
    e = {text, font.Id(), pixels, wrap, nullptr, 0, 0, frame_};
    TTF_Font* f = FontFor(font.File(), pixels);
    if (!f) return e;
    TTF_SetFontWrappedAlign(f, lines == TextLines::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : lines == TextLines::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                           : TTF_WRAPPED_ALIGN_CENTER);
    if (SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(f, text.c_str(), kWhite, static_cast<Uint32>(wrap))) {
        e.texture = SDL_CreateTextureFromSurface(renderer_, surf);
        e.w = surf->w;
        e.h = surf->h;
        SDL_FreeSurface(surf);
        if (e.texture) {
            SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        }
    }
    return e;
}

int FitTextPixels(uint64_t key, const std::string& text, const Font& font, int maxPixels, int minPixels, int wrap,
                  int w, int h) {
    struct Fit {
        std::string text;
        uint64_t font = 0;
        int maxPixels = 0, minPixels = 0, wrap = 0, w = 0, h = 0, result = 0;
    };
    static std::unordered_map<uint64_t, Fit> fits;
    Fit& f = fits[key];
    if (f.result > 0 && f.text == text && f.font == font.Id() && f.maxPixels == maxPixels && f.minPixels == minPixels &&
        f.wrap == wrap && f.w == w && f.h == h)
        return f.result;
    f = {text, font.Id(), maxPixels, minPixels, wrap, w, h, minPixels};
    auto fitsAt = [&](int pixels) {
        TTF_Font* ttf = FontFor(font.File(), pixels);
        if (!ttf) return true;
        SDL_Surface* surf = TTF_RenderUTF8_Blended_Wrapped(ttf, text.c_str(), kWhite, static_cast<Uint32>(wrap));
        if (!surf) return true;
        bool ok = surf->w <= w + 1 && surf->h <= h + 1;
        SDL_FreeSurface(surf);
        return ok;
    };
    if (fitsAt(maxPixels)) {
        f.result = maxPixels;
        return f.result;
    }
    // Binary search: lo always fits (or is the floor), hi never does.
    int lo = minPixels, hi = maxPixels;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        (fitsAt(mid) ? lo : hi) = mid;
    }
    f.result = lo;
    return f.result;
}

}  // namespace hop
