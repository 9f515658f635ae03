#pragma once
// Picture assets. A Texture is a PNG under assets/ ("textures/Sky" -> assets/textures/Sky.png) or pixels
// made in code. Loading reads only the PNG header, so sizes are known in headless runs; the pixels are
// decoded by the renderer the first time the texture is drawn.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Resources.h"

namespace hop {

class Texture final : public Asset {
public:
    Texture();
    const char* Extension() const override { return ".png"; }
    bool LoadFile(const std::string& file, std::string& error) override;

    // A texture from RGBA pixels (row-major, top row first, 0xAABBGGRR words as in memory order R, G, B, A).
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint32_t> rgba);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The PNG file ("" for textures made in code).
    const std::string& File() const { return file_; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }
    // Unique for the life of the process (renderers cache decoded pixels by it).
    uint64_t Id() const { return id_; }

private:
    int width_ = 0;
    int height_ = 0;
    std::string file_;
    std::vector<uint32_t> pixels_;
    uint64_t id_;
};

// The longest side of a picture file that is loaded.
constexpr uint32_t kMaxPictureSide = 8192;

// Reads width and height from a PNG file's header; false (with error) when it is not a PNG or is
// larger than kMaxPictureSide on a side.
bool ReadPngSize(const std::string& file, int& width, int& height, std::string& error);

// A TrueType font file under assets/ ("fonts/DejaVuSans-Bold" -> assets/fonts/DejaVuSans-Bold.ttf).
class Font final : public Asset {
public:
    Font();
    const char* Extension() const override { return ".ttf"; }
    bool LoadFile(const std::string& file, std::string& error) override;
    const std::string& File() const { return file_; }
    uint64_t Id() const { return id_; }
    // The bundled default font.
    static std::shared_ptr<Font> Default();

private:
    std::string file_;
    uint64_t id_;
};

}  // namespace hop
