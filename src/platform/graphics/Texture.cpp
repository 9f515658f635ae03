#include "platform/graphics/Texture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/engine/Files.h"

namespace hop {

namespace {
uint64_t NextId() {
    static uint64_t next = 1;
    return next++;
}
uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Up to want bytes from the front of file (fewer when it is shorter); false when it cannot be opened.
// A read error ends the bytes there. No stream: each picture's header is one open, one read, one close.
bool ReadFront(const std::string& file, unsigned char* into, size_t want, size_t& have) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    have = ReadAt(fd, into, want, 0);
    ::close(fd);
    return true;
}
}  // namespace

bool ReadPngSize(const std::string& file, int& width, int& height, std::string& error) {
    unsigned char h[24];
    size_t got = 0;
    if (!ReadFront(file, h, sizeof h, got)) {
        error = file + ": cannot be read";
        return false;
    }
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (got != sizeof h || std::memcmp(h, kSignature, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) {
        error = file + ": not a PNG file";
        return false;
    }
    uint32_t w = BigEndian32(h + 16), hh = BigEndian32(h + 20);
    // The PNG format caps both sides at 2^31 - 1; zero is invalid.
    if (w == 0 || hh == 0 || w > 0x7fffffffu || hh > 0x7fffffffu) {
        error = file + ": invalid PNG size";
        return false;
    }
    // Decoded, a picture takes 4 bytes a pixel: one no screen needs is refused before anything would
    // allocate its pixels (a forged header could ask for tens of gigabytes).
    if (w > kMaxPictureSide || hh > kMaxPictureSide) {
        error = file + ": a picture of " + std::to_string(w) + " x " + std::to_string(hh) +
                " pixels, larger than the " + std::to_string(kMaxPictureSide) + " x " +
                std::to_string(kMaxPictureSide) + " the game draws";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(hh);
    return true;
}

Texture::Texture() : id_(NextId()) {}

bool Texture::LoadFile(const std::string& file, std::string& error) {
    if (!ReadPngSize(file, width_, height_, error)) return false;
    file_ = file;
    return true;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint32_t> rgba) {
    auto t = std::make_shared<Texture>();
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return nullptr;
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    return t;
}

Font::Font() : id_(NextId()) {}

bool Font::LoadFile(const std::string& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    unsigned char tag[4] = {};
    if (!in || !in.read(reinterpret_cast<char*>(tag), 4)) {
        error = file + ": cannot be read";
        return false;
    }
    bool ttf = (tag[0] == 0 && tag[1] == 1 && tag[2] == 0 && tag[3] == 0) || std::memcmp(tag, "OTTO", 4) == 0 ||
               std::memcmp(tag, "true", 4) == 0;
    if (!ttf) {
        error = file + ": not a TrueType or OpenType font";
        return false;
    }
    file_ = file;
    return true;
}

std::shared_ptr<Font> Font::Default() { return Resources::Load<Font>("fonts/DejaVuSans-Bold"); }

}  // namespace hop
