/*
 * Renders scenes offscreen to PNG files, reads them back and compares pixels with expected
 * colours. The ScreenshotTest fixture writes a scene, a material, a texture and a font into a
 * temporary folder, makes that folder the engine's root and loads the scene; a test then takes a
 * shot, opens it as a Picture and looks up world points through a camera view of the same size as
 * the shot. Further tests cover texture loading from good, fake and damaged PNG files, and a UI
 * text shrunk to fit its box, which uses a scene of its own.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/Texture.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/ShapeRenderer.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// Exactly half of the 1080 x 1920 given to LetterboxViewport, so the shape matches. UI sizes halve
// too: a box of 300 x 120 covers 150 x 60 pixels.
constexpr int kW = 540, kH = 960;

// Channels run from 0 to 255 but are held as int, so that failure messages print them as numbers
// and not as characters.
struct Rgb {
    int r, g, b;
};

// A PNG read back as pixels.
class Picture {
public:
    explicit Picture(const std::string& file) : s_(IMG_Load(file.c_str())) {
        if (s_) {
            // Whatever format the file was decoded to, the pixels end up as four bytes in the
            // order R, G, B, A on a little-endian machine, which At relies on. The conversion
            // makes a new surface, so the loaded one is freed here; if it fails, s_ becomes null
            // and Ok reports it.
            SDL_Surface* c = SDL_ConvertSurfaceFormat(s_, SDL_PIXELFORMAT_ABGR8888, 0);
            SDL_FreeSurface(s_);
            s_ = c;
        }
    }
    ~Picture() {
        if (s_) SDL_FreeSurface(s_);
    }
    bool Ok() const { return s_ != nullptr; }
    // The size and pixel accessors dereference the surface, so a caller asserts Ok first when the
    // file may be missing or damaged.
    int W() const { return s_->w; }
    int H() const { return s_->h; }
    Rgb At(int x, int y) const {
        // Rows are pitch bytes apart, which can be more than four bytes times the width. There is
        // no bounds check: x and y must lie inside the picture.
        auto* p = static_cast<const uint8_t*>(s_->pixels) + y * s_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    Rgb At(Vec2 p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }

private:
    SDL_Surface* s_;
};

::testing::AssertionResult Near(Rgb got, Rgb want, int tolerance = 12) {
    // Each channel is compared on its own, so with the default tolerance a red of 243 still
    // matches 255 while 242 does not.
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.r << ", " << got.g << ", " << got.b << "), want (" << want.r
                                         << ", " << want.g << ", " << want.b << ")";
}

// The callback returns a pixel as 0xAABBGGRR, so 0xff336699 is opaque with red 0x99, green 0x66
// and blue 0x33. It is a plain function pointer, so a lambda passed here cannot capture anything.
void WritePng(const std::string& file, int w, int h, Uint32 (*pixel)(int x, int y)) {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<Uint32*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = pixel(x, y);
    IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
}

// Known scene: navy background; a red box in front of a larger green one; a yellow box over a cyan
// one by sorting order although made first; a picture white on its left half, black on its right,
// tinted red and mirrored; a box whose material is red; a box squashed by blend shape 1; a white
// circle; a line, a text and one resting square particle.
const char* kScene = R"({ "objects": [
  { "name": "Cam", "position": [0, 0, -10],
    "components": [ { "type": "Camera", "orthographicSize": 5.69, "backgroundColor": "#000080" } ] },
  { "name": "Front", "position": [-1.6, 3, 0],
    "components": [ { "type": "ShapeRenderer", "shape": 2, "size": [1, 1], "fillColor": "#ff0000" } ] },
  { "name": "Back", "position": [-1.6, 3, 1],
    "components": [ { "type": "ShapeRenderer", "shape": 2, "size": [2, 2], "fillColor": "#00ff00" } ] },
  { "name": "Over", "position": [1.6, 3, 0],
    "components": [ { "type": "ShapeRenderer", "shape": 2, "size": [1, 1], "fillColor": "#ffff00", "sortingOrder": 1 } ] },
  { "name": "Under", "position": [1.6, 3, 0],
    "components": [ { "type": "ShapeRenderer", "shape": 2, "size": [2, 2], "fillColor": "#00ffff" } ] },
  { "name": "Picture", "position": [0, 0.5, 0],
    "components": [ { "type": "SpriteRenderer", "texture": "textures/Halves", "size": [2, 1], "color": "#ff0000", "flipX": true } ] },
  { "name": "Tinted", "position": [-1.6, -3, 0],
    "components": [ { "type": "ShapeRenderer", "shape": 2, "size": [1, 1], "material": "materials/Red" } ] },
  { "name": "Squashed", "position": [1.6, -3, 0],
    "components": [ { "type": "ShapeRenderer", "shape": 2, "size": [1, 1], "fillColor": "#ffffff", "compression": 0.5 } ] },
  { "name": "Dot", "position": [0, -3, 0],
    "components": [ { "type": "ShapeRenderer", "shape": 0, "size": [1, 1], "fillColor": "#ffffff" } ] },
  { "name": "Line",
    "components": [ { "type": "LineRenderer", "startWidth": 0.2, "endWidth": 0.2, "startColor": "#ff00ff", "endColor": "#ff00ff",
                      "points": [[-2, -4.5, 0], [2, -4.5, 0]] } ] },
  { "name": "Sparks", "position": [0, -1.6, 0],
    "components": [ { "type": "ParticleSystem", "sprite": "square", "startSpeed": [0, 0], "startSize": [0.6, 0.6],
                      "startColor": "#00ff00", "lifetime": [10, 10], "rateOverTime": 0, "shape": 2,
                      "bursts": [ { "time": 0, "count": 1 } ] } ] },
  { "name": "Label", "position": [0, 4.8, 0],
    "components": [ { "type": "TextRenderer", "text": "HHHH", "fontSize": 0.8, "color": "#ffffff" } ] }
]})";

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files must be in place before ResetEngine points the engine at this folder and the
        // scene loads from it. The font is copied in for the same reason.
        dir_.Write("scenes/Known.json", kScene);
        dir_.Write("materials/Red.json", R"({"color": "#ff0000"})");
        WritePng(dir_.File("textures/Halves.png"), 16, 8,
                 [](int x, int) -> Uint32 { return x < 8 ? 0xffffffffu : 0xff000000u; });
        std::filesystem::create_directories(dir_.File("fonts"));
        std::filesystem::copy_file(std::string(HOPLINE_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf",
                                   dir_.File("fonts/DejaVuSans-Bold.ttf"));
        hoptest::ResetEngine(dir_.Path());
        Engine::LoadScene("scenes/Known");
        ASSERT_EQ(Engine::SceneError(), "");
        // Built for the same width and height as Shoot renders, so that Px gives the pixel of a
        // world point in the shot. Changing one size without the other would shift the probes.
        view_ = Camera::Main()->ViewFor(LetterboxViewport(kW, kH, 1080, 1920));
    }
    void TearDown() override { Engine::Reset(); }

    std::string Shoot(const char* name) {
        std::string file = dir_.File(name);
        // A failed render is recorded but does not stop the test; the path is returned either way,
        // and the caller's Ok check then catches a file that cannot be read.
        EXPECT_TRUE(FrameCapture::RenderOffscreenPng(kW, kH, file));
        return file;
    }
    Vec2 Px(float x, float y) const { return view_.WorldToPixel({x, y}); }
    template <class T>
    T* Find(const char* name) {
        // The object must exist in the scene, as the result of the lookup is used unchecked. The
        // type may be a base class: the tests ask for Renderer on objects that carry a
        // ShapeRenderer.
        return Engine::ActiveScene()->Find(name)->GetComponent<T>();
    }

    hoptest::TempDir dir_;
    CameraView view_;
};

TEST_F(ScreenshotTest, KnownSceneHasItsColoursAtKnownPoints) {
    // With compression 0.5 the full weight halves the box and keeps its bottom: from -3.5..-2.5 it
    // shrinks to -3.5..-3. The probe at y -3.35 therefore stays white and the one at -2.7 shows
    // the background.
    Find<Renderer>("Squashed")->SetBlendShapeWeight(1, 100);
    hoptest::RunFrames(1);  // the particle burst
    Picture pic(Shoot("known.png"));
    ASSERT_TRUE(pic.Ok());
    ASSERT_EQ(pic.W(), kW);
    ASSERT_EQ(pic.H(), kH);

    struct Probe {
        const char* what;
        Vec2 world;
        Rgb colour;
    };
    // Each point is picked to tell one rule from its opposite. Front covers x -2.1 to -1.1 and
    // Back -2.6 to -0.6, so x -0.8 meets Back alone. The point (0.36, 0.36) from the circle's
    // centre is 0.509 away, just past the radius of 0.5 but still within its bounding square.
    // Mirroring puts the picture's white half on the right, where the tint turns it red; black
    // stays black under the tint.
    const Probe probes[] = {
        {"background", {-2.8f, 0}, {0, 0, 128}},
        {"nearer z in front", {-1.6f, 3}, {255, 0, 0}},
        {"farther z behind", {-1.6f + 0.8f, 3}, {0, 255, 0}},
        {"higher sorting order on top", {1.6f, 3}, {255, 255, 0}},
        {"lower sorting order below", {1.6f + 0.8f, 3}, {0, 255, 255}},
        {"mirrored picture, white half tinted", {0.5f, 0.5f}, {255, 0, 0}},
        {"mirrored picture, black half", {-0.5f, 0.5f}, {0, 0, 0}},
        {"material colour", {-1.6f, -3}, {255, 0, 0}},
        {"squashed: bottom kept", {1.6f, -3.35f}, {255, 255, 255}},
        {"squashed: top gone", {1.6f, -2.7f}, {0, 0, 128}},
        {"circle", {0, -3}, {255, 255, 255}},
        {"outside the circle's edge", {0.36f, -3 + 0.36f}, {0, 0, 128}},
        {"line", {0, -4.5f}, {255, 0, 255}},
        {"particle", {0.2f, -1.4f}, {0, 255, 0}},
        {"beside the particle", {0.4f, -1.6f}, {0, 0, 128}},
    };
    for (const Probe& p : probes) EXPECT_TRUE(Near(pic.At(Px(p.world.x, p.world.y)), p.colour)) << p.what;

    // The text left white pixels in its box, and the box is not solid.
    int white = 0, total = 0;
    // World y grows upwards and pixel y downwards, so the higher world point gives the top left
    // corner and the loops run from a to b.
    Vec2 a = Px(-1.2f, 5.1f), b = Px(1.2f, 4.5f);
    for (int y = int(a.y); y < int(b.y); ++y)
        for (int x = int(a.x); x < int(b.x); ++x, ++total) white += Near(pic.At(x, y), {255, 255, 255}, 30) ? 1 : 0;
    EXPECT_GT(white, total / 10);
    EXPECT_LT(white, total * 9 / 10);
}

TEST_F(ScreenshotTest, CircleEdgesAreAntiAliased) {
    Picture pic(Shoot("edge.png"));
    ASSERT_TRUE(pic.Ok());
    // Along a row through the circle's centre the edge passes through in-between shades.
    Vec2 c = Px(0, -3);
    // The scan starts at the centre and ends at 0.7, beyond the radius of 0.5, so it crosses the
    // edge once.
    int y = static_cast<int>(c.y), between = 0;
    for (int x = static_cast<int>(c.x); x < static_cast<int>(Px(0.7f, 0).x); ++x) {
        Rgb p = pic.At(x, y);
        // White has red 255 and the navy background red 0, so the red channel alone shows how far
        // a pixel is covered.
        if (p.r > 30 && p.r < 225) ++between;
    }
    // At least one blended pixel means the edge is smoothed; more than three would mean it is
    // blurred.
    EXPECT_GE(between, 1);
    EXPECT_LE(between, 3);
}

TEST_F(ScreenshotTest, PropertyBlockColourOverridesTheMaterialUntilRemoved) {
    Renderer* tinted = Find<Renderer>("Tinted");
    MaterialPropertyBlock block;
    block.SetColor("_Color", Color{0, 0, 1, 1});
    // The block's blue must win over the material's red, and removing the block must bring the red
    // back without setting the material again.
    tinted->SetPropertyBlock(block);
    {
        Picture pic(Shoot("block.png"));
        EXPECT_TRUE(Near(pic.At(Px(-1.6f, -3)), {0, 0, 255}));
    }
    tinted->RemovePropertyBlock();
    Picture pic(Shoot("plain.png"));
    EXPECT_TRUE(Near(pic.At(Px(-1.6f, -3)), {255, 0, 0}));
}

TEST_F(ScreenshotTest, IsNotBlank) {
    Picture full(Shoot("full.png"));
    std::set<int> colours;
    for (int y = 0; y < kH; y += 7)
        for (int x = 0; x < kW; x += 7) {
            Rgb p = full.At(x, y);
            colours.insert(p.r << 16 | p.g << 8 | p.b);
        }
    // The scene is made of eight flat colours: navy, red, green, yellow, cyan, white, magenta and
    // black. Exceeding eight thus also takes blended pixels, such as those on smoothed edges.
    EXPECT_GT(colours.size(), 8u);
}

TEST(TextureTest, ReadsOnlyThePngHeaderForItsSize) {
    hoptest::TempDir dir;
    WritePng(dir.File("textures/Tall.png"), 512, 2048, [](int, int) -> Uint32 { return 0xff336699u; });
    // Longer than a PNG's signature and header together, so it must be refused for its content and
    // not for being too short.
    dir.Write("textures/Fake.png", "not a picture at all, but long enough");
    hoptest::ResetEngine(dir.Path());
    auto tall = Resources::Load<Texture>("textures/Tall");
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->Width(), 512);
    EXPECT_EQ(tall->Height(), 2048);
    // Capturing starts after the good texture has loaded, so the message found below comes from
    // the fake one.
    hoptest::LogCapture log;
    EXPECT_FALSE(Resources::Load<Texture>("textures/Fake"));
    EXPECT_TRUE(log.Contains("not a PNG file"));
}

// Pictures that cannot be drawn: refused or reported with the file and the reason, never a crash. A
// header claiming a huge picture is refused at load, before anything would allocate its pixels.
TEST_F(ScreenshotTest, BrokenPicturesAreReportedWithTheirReason) {
    std::string png;
    ASSERT_EQ(ReadFile(dir_.File("textures/Halves.png"), png, png), ReadResult::Ok);
    auto put32 = [](std::string& p, size_t at, uint32_t v) {
        // PNG stores numbers with the high byte first: 100000 is 0x000186a0 and is written as 00
        // 01 86 a0.
        for (int i = 0; i < 4; ++i) p[at + static_cast<size_t>(i)] = static_cast<char>(v >> (24 - 8 * i));
    };
    // The header's size changed, with its checksum made right, as a decoder would believe it.
    auto withSize = [&](uint32_t w, uint32_t h) {
        std::string p = png;
        // The file begins with 8 signature bytes, then the header chunk: length at 8, type at 12,
        // width at 16, height at 20, five more bytes, and the checksum at 29.
        put32(p, 16, w);
        put32(p, 20, h);
        uint32_t crc = 0xffffffffu;
        // The checksum covers the chunk's type and data, bytes 12 to 28, but not its length. This
        // is the usual CRC-32, bit by bit: it starts from all ones, the mask applies the
        // polynomial only when the low bit is set, and the result is inverted when stored.
        for (size_t i = 12; i < 29; ++i) {
            crc ^= static_cast<uint8_t>(p[i]);
            for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        put32(p, 29, ~crc);
        return p;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* said;  // at load, or when drawn when the load succeeds
        bool loads;
        bool preloaded = false;  // decoded ahead, on a worker
    };
    // Wide has 1048576 pixels in all, as many as the 512 x 2048 picture that loads in TextureTest,
    // so it is its side that is refused and not its area. The cut files keep 40 bytes, which
    // includes the whole 33-byte header: they load, and fail only once their pixels are decoded.
    const Case cases[] = {
        {"Huge", withSize(100000, 100000), "100000 x 100000 pixels", false},
        {"Wide", withSize(1u << 20, 1), "1048576 x 1 pixels", false},
        {"CutAhead", png.substr(0, 40), "Texture not loaded: ", true, true},
        {"Cut", png.substr(0, 40), "Texture not loaded: ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = dir_.File(std::string("textures/") + c.name + ".png");
        dir_.Write(std::string("textures/") + c.name + ".png", c.bytes);
        hoptest::LogCapture log;
        SDL_ClearError();  // no reason left over from an earlier case
        std::shared_ptr<Texture> tex = Resources::Load<Texture>(std::string("textures/") + c.name);
        EXPECT_EQ(tex != nullptr, c.loads);
        if (tex) {
            if (c.preloaded) RenderSystem::Preload(tex);
            Find<SpriteRenderer>("Picture")->SetTexture(tex);
            // The shot itself is not examined; drawing is what brings out the decoding error for a
            // texture that loaded.
            Shoot("broken.png");
        }
        ASSERT_TRUE(log.Contains(c.said));
        for (const std::string& line : log.Lines()) {
            if (line.find(c.said) == std::string::npos) continue;
            EXPECT_NE(line.find(file), std::string::npos) << line;
            // The message prefix ends in a space, so a line ending in one would have an empty
            // reason.
            EXPECT_NE(line.back(), ' ') << "a reason follows: " << line;
        }
    }
}

}  // namespace

// A UI text too long for its box: drawn past the box as it is, inside it when shrunk to fit (also when
// wrapped first).
TEST(FittedTextTest, AShrunkTextStaysInsideItsBox) {
    hoptest::TempDir dir;
    dir.Write("scenes/Ui.json", R"({ "objects": [
      { "name": "Cam", "position": [0, 0, -10],
        "components": [ { "type": "Camera", "orthographicSize": 5.69, "backgroundColor": "#000000" } ] },
      { "name": "Canvas", "components": [ { "type": "Canvas" } ],
        "children": [ { "name": "Label", "components": [
          { "type": "RectTransform", "sizeDelta": [300, 120] },
          { "type": "Text", "text": "A REWARD WITH A LONG NAME", "fontSize": 80, "color": "#ffffff" } ] } ] }
    ]})");
    std::filesystem::create_directories(dir.File("fonts"));
    std::filesystem::copy_file(std::string(HOPLINE_ASSETS_DIR) + "/fonts/DejaVuSans-Bold.ttf",
                               dir.File("fonts/DejaVuSans-Bold.ttf"));
    hoptest::ResetEngine(dir.Path());
    Engine::LoadScene("scenes/Ui");
    ASSERT_EQ(Engine::SceneError(), "");
    auto* text = Engine::ActiveScene()->Find("Canvas/Label")->GetComponent<Text>();
    ASSERT_TRUE(text);
    // The box on the 540 x 960 shot: centred, 150 x 60 pixels.
    struct Case {
        const char* what;
        bool wrap, shrink;
        bool inside;
    };
    const Case cases[] = {
        {"as it is", false, false, false}, {"shrunk", false, true, true}, {"wrapped and shrunk", true, true, true}};
    for (const Case& c : cases) {
        text->wrap = c.wrap;
        text->shrinkToFit = c.shrink;
        // Far below the 80 in the scene, which leaves the shrinking room to reach a size that
        // fits.
        text->minFontSize = 8;
        std::string file = dir.File(std::string("fit") + (c.wrap ? "w" : "") + (c.shrink ? "s" : "") + ".png");
        ASSERT_TRUE(FrameCapture::RenderOffscreenPng(kW, kH, file));
        Picture shot(file);
        ASSERT_TRUE(shot.Ok());
        int outside = 0, inside = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The text is white on black, so one channel is enough, and faint edge pixels
                // below half brightness are not counted.
                if (shot.At(x, y).r < 128) continue;
                // The centred box starts at (540 - 150) / 2 = 195 and (960 - 60) / 2 = 450 and
                // ends at 345 and 510. Two pixels of slack on each side allow for rounding and
                // smoothed edges.
                bool in = x >= 195 - 2 && x <= 345 + 2 && y >= 450 - 2 && y <= 510 + 2;
                (in ? inside : outside)++;
            }
        // Without this a text that vanished would pass as fitting, since it leaves no pixels
        // outside.
        EXPECT_GT(inside, 100) << c.what;
        // Works both ways: the shrunk cases must have nothing outside, and the plain one must
        // spill over, which proves the text really is too long.
        EXPECT_EQ(outside == 0, c.inside) << c.what << ": " << outside << " pixels outside the box";
    }
    Engine::Reset();
}
