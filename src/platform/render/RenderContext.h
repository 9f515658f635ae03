#pragma once
// RenderContext: what one SDL renderer keeps between frames — the pictures uploaded to it (decoded
// on a worker when preloaded) and the rendered pictures of texts — plus the fonts, which all
// renderers share. Render-layer internal; the drawing rooms (WorldDrawing, ParticleDrawing,
// SdlUiPainter) take their pictures from it.

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace hop {

class Texture;
class Font;

// How the lines of a wrapped text line up with each other.
enum class TextLines { Left, Centre, Right };

class RenderContext {
public:
    // A text's picture: white on transparent, w x h pixels; texture null when it could not be made.
    struct TextPicture {
        std::string text;
        uint64_t font = 0;
        int pixels = 0;
        int wrap = 0;  // wrap length in pixels, 0: only at newlines
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int64_t used = 0;
    };

    // The context of renderer, made on first use; Release frees it (before the renderer goes).
    static RenderContext& For(SDL_Renderer* renderer);
    static void Release(SDL_Renderer* renderer);
    // Decodes texture at the start of the next frame of any context instead of when first drawn.
    static void Preload(std::shared_ptr<Texture> texture);

    explicit RenderContext(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~RenderContext();
    RenderContext(const RenderContext&) = delete;
    RenderContext& operator=(const RenderContext&) = delete;

    // Starts a frame: preloads begin decoding, and one finished decode is uploaded.
    void BeginFrame();
    // Ends a frame: every 30 frames, texts not drawn for that long lose their pictures.
    void EndFrame();

    // The uploaded picture of texture (decoded now when needed); null when it cannot be loaded.
    SDL_Texture* TextureFor(const Texture& texture);
    // The picture of text in font at pixels, wrapped at wrap pixels (0: newlines only), kept under key
    // and drawn again when the text, font, size or wrap changed.
    const TextPicture& Text(uint64_t key, const std::string& text, const Font& font, int pixels, TextLines lines,
                            int wrap = 0);

private:
    // A decoded picture, or null with the reason (SDL keeps its error per thread, so a decode on a
    // worker brings its own).
    struct Decoded {
        SDL_Surface* surface = nullptr;
        std::string error;
    };
    struct Decode {
        std::shared_ptr<Texture> texture;
        std::future<Decoded> surface;
    };
    static Decoded DecodeFile(const std::string& file);
    void StartDecode(std::shared_ptr<Texture> texture);
    void CollectDecoded();
    void EvictTexts();

    SDL_Renderer* renderer_;
    std::unordered_map<uint64_t, SDL_Texture*> textures_;  // by Texture::Id(); null when it failed
    std::unordered_map<uint64_t, TextPicture> texts_;      // by the caller's key
    std::unordered_map<uint64_t, Decode> decoding_;        // by Texture::Id()
    int64_t frame_ = 0;
};

// The largest pixel size from maxPixels down to minPixels at which text in font, wrapped at wrap
// pixels (0: newlines only), fits w x h pixels; remembered under key until the text or the box changes.
int FitTextPixels(uint64_t key, const std::string& text, const Font& font, int maxPixels, int minPixels, int wrap,
                  int w, int h);

}  // namespace hop
