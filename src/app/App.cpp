#include "app/App.h"
#include "app/EditorWindow.h"
#include "app/InputScript.h"
#include "app/Services.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "ball/Player.h"
#include "controls/Tutorial.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/FrameStats.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/services/Audio.h"
#include "platform/services/DebugPanelImGui.h"
#include "platform/services/Haptics.h"
#include "platform/services/SettingsStore.h"
#include "ui/UiStateDump.h"

#ifndef HOPLINE_DEFAULT_ASSETS
#define HOPLINE_DEFAULT_ASSETS "assets"
#endif

namespace hop {

namespace {

// assets/project.json: the start scene and the layer table.
struct ProjectSettings : Asset {
    std::string startScene = "scenes/Main";
    std::vector<std::string> layers;
    void Fields(FieldVisitor& v) override {
        v("startScene", startScene);
        v("layers", layers);
    }
};

std::string FindAssets(const Options& o) {
    if (!o.assets.empty()) return o.assets;
    std::error_code ec;
    if (std::filesystem::is_regular_file("assets/project.json", ec)) return "assets";
    return HOPLINE_DEFAULT_ASSETS;
}

constexpr float kHeadlessDelta = 1.0f / 60.0f;
constexpr int kHeadlessDefaultFrames = 600;

void EndOfRun() {
    // What is saved when focus is lost or the app pauses is also saved when it quits.
    Engine::SendFocus(false);
    Engine::SendPause(true);
}

InputScript g_script;
InputRecorder g_recorder;
uint32_t g_seed = 0;

// SIGINT, SIGTERM and SIGHUP end the run the way closing the window does, so the record is saved; a
// second signal ends the process at once.
volatile std::sig_atomic_t g_stopSignal = 0;
extern "C" void OnStopSignal(int sig) { g_stopSignal = sig; }
void CatchStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = &OnStopSignal;
    sa.sa_flags = SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
}

// Two names for the same file: an output written there would destroy an input or another output.
bool SameFile(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec) && !ec) return true;
    auto ca = std::filesystem::weakly_canonical(a, ec);
    if (ec) return a == b;
    auto cb = std::filesystem::weakly_canonical(b, ec);
    return ec ? a == b : ca == cb;
}

// The files a run reads or writes must not overlap where one is written: "" when fine.
std::string OverlappingFiles(const Options& o, const std::string& store) {
    struct Named {
        const char* flag;
        const std::string& file;
    };
    const Named outputs[] = {
        {"--trace", o.trace}, {"--dump-state", o.dumpState}, {"--screenshot", o.screenshot}, {"--record", o.record}};
    const Named all[] = {{"--input", o.input},           {"--save", store},
                         {"--trace", o.trace},           {"--dump-state", o.dumpState},
                         {"--screenshot", o.screenshot}, {"--record", o.record}};
    for (const Named& out : outputs)
        for (const Named& other : all)
            if (&out.file != &other.file && SameFile(out.file, other.file))
                return std::string(out.flag) + " " + out.file + " is the same file as " + other.flag + " " + other.file;
    return "";
}

// --level: stored as the player's level once the profile has loaded, before the first scene is built
// (the debug options' Launch does the same, then reloads).
int32_t g_startLevel = 0;
void ApplyStartLevel() { Root::Scripts::PlayerProfile::SetCurrentLevel(g_startLevel); }

// --dump-state: the level being played is the last one LevelLoaded announced.
int32_t g_levelPlayed = 0;
void OnLevelLoadedForDump(void*, int32_t level) { g_levelPlayed = level; }

Json NameOrNull(const char* name) { return name ? Json(name) : Json(nullptr); }

// The UI's part of the dump: "screen", "popup", "ad", "buttons" and "texts".
void DumpUi(Json& j) {
    using Root::Scripts::UI::UiStateDump;
    const UiStateDump ui = UiStateDump::Dump();
    j["screen"] = NameOrNull(ui.screen);
    j["popup"] = NameOrNull(ui.popup);
    j["ad"] = NameOrNull(ui.ad);
    Json& buttons = j["buttons"] = Json::array();
    for (const UiStateDump::Button& b : ui.buttons)
        buttons.push_back({{"name", b.name},
                           {"rect", {b.rect.min.x, b.rect.min.y, b.rect.Width(), b.rect.Height()}},
                           {"blocked", b.blocked}});
    Json& texts = j["texts"] = Json::array();
    for (const UiStateDump::Text& t : ui.texts) texts.push_back({{"name", t.name}, {"text", t.text}});
}

// One JSON object: frames, game clock, the level being played, the ball, the player record and the UI.
bool WriteStateDump(const std::string& file) {
    using Root::Scripts::PlayerProfile;
    using Root::Scripts::Character::Player;
    Json j;
    j["frames"] = Time::FrameCount();
    j["time"] = Time::GameTimeD();
    j["level"] = g_levelPlayed > 0 ? Json(g_levelPlayed) : Json(nullptr);
    if (const Player* ball = Player::Instance()) {
        Vec3 p = ball->GetTransform().Position();
        const Rigidbody* body = ball->Body();
        Vec3 v = body ? body->Velocity() : Vec3{};
        j["ball"] = {{"state", Root::Scripts::Character::StateName(ball->CurrentState())},
                     {"position", {p.x, p.y, p.z}},
                     {"velocity", {v.x, v.y, v.z}}};
    } else {
        j["ball"] = nullptr;
    }
    const auto& record = PlayerProfile::Data();
    Json player;
    std::string error;
    if (!record || !ParseJson(record->ToJson(), player, error)) player = nullptr;
    j["player"] = player;
    j["coinCollectedAtLevel"] = PlayerProfile::CoinCollectedAtLevel();
    DumpUi(j);
    j["audio"] = {{"masterVolume", Audio::EffectiveVolume()}};  // what is heard: 0 while an ad mutes
    j["haptics"] = {{"enabled", Haptics::Enabled()}};
    const Scene* scene = Engine::ActiveScene();
    const auto* tutorial = scene ? scene->FindFirst<Root::Scripts::Control::Tutorial>() : nullptr;
    j["tutorialHand"] = tutorial && tutorial->Active();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    std::string text = j.dump() + "\n";
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

int RunHeadless(const Options& o) {
    // A recording plays its own number of frames.
    int frames = o.frames >= 0                   ? o.frames
                 : g_script.RecordedFrames() > 0 ? static_cast<int>(g_script.RecordedFrames())
                                                 : kHeadlessDefaultFrames;
    for (int i = 0; i < frames && !g_stopSignal; ++i) HeadlessFrame();
    if (!o.screenshot.empty() && !FrameCapture::RenderOffscreenPng(540, 960, o.screenshot)) return 1;
    EndOfRun();
    return 0;
}

#ifdef __EMSCRIPTEN__
// In the browser the page owns the loop: one frame per animation frame, paced by the display. The run
// never ends, so the record is saved only as the game saves it (each save is synced to the browser's
// storage).
std::chrono::steady_clock::time_point g_lastFrame;
bool g_fixedStep = false;

void WebFrame() {
    auto start = std::chrono::steady_clock::now();
    Window::PumpEvents();
    g_script.Feed(Time::FrameCount() + 1);
    Engine::Frame(g_fixedStep ? kHeadlessDelta : std::chrono::duration<float>(start - g_lastFrame).count());
    g_lastFrame = start;
    Viewport v = Window::GameViewport();
    RenderSystem::Draw(Window::Renderer(), v);
    DebugPanelView::Draw();
    Window::Present();
}

int RunWindow(const Options& o) {
    if (!Window::Open(540, 960, "Hopline")) return 1;
    g_lastFrame = std::chrono::steady_clock::now() - std::chrono::milliseconds(16);
    g_fixedStep = o.fixedStep;
    emscripten_set_main_loop(&WebFrame, 0, 1);
    return 0;
}
#else
int RunWindow(const Options& o) {
    if (!Window::Open(540, 960, "Hopline")) return 1;
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    auto deadline = last;
    // Work: the game's frame and its drawing commands, on this thread. Present: SDL hands the frame's
    // commands to the GL driver, which draws them and swaps (waiting for the display with vsync).
    FrameStats frameTimes, workTimes, presentTimes;
    int frame = 0;
    bool running = true;
    while (running) {
        auto start = Clock::now();
        running = Window::PumpEvents() && !g_stopSignal;
        g_script.Feed(Time::FrameCount() + 1);
        float dt = std::chrono::duration<float>(start - last).count();
        if (!o.record.empty()) g_recorder.Frame(Time::FrameCount() + 1, dt, Input::Events());
        if (frame > 0) frameTimes.Add(dt);
        last = start;
        Engine::Frame(o.fixedStep ? kHeadlessDelta : dt);
        Viewport v = Window::GameViewport();
        RenderSystem::Draw(Window::Renderer(), v);
        DebugPanelView::Draw();
        ++frame;
        bool lastFrame = !running || (o.frames >= 0 && frame >= o.frames);
        if (lastFrame && !o.screenshot.empty()) FrameCapture::SavePng(Window::Renderer(), v, o.screenshot);
        auto beforePresent = Clock::now();
        Window::Present();
        auto afterPresent = Clock::now();
        workTimes.Add(std::chrono::duration<double>(beforePresent - start).count());
        presentTimes.Add(std::chrono::duration<double>(afterPresent - beforePresent).count());
        if (lastFrame) running = false;
        // When presenting waits for the display, that is the pacing. Otherwise sleep to a steady
        // schedule of the target rate, re-anchored after a late frame so one stall causes no burst.
        int fps = Time::TargetFrameRate();
        bool presentWaited = Window::VSync() && afterPresent - beforePresent > std::chrono::milliseconds(2);
        if (fps > 0 && !presentWaited) {
            deadline += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
            if (deadline < afterPresent) deadline = afterPresent;
            else std::this_thread::sleep_until(deadline);
        } else {
            deadline = afterPresent;
        }
    }
    Log::Info("Window frame time (" + Window::RendererName() + (Window::VSync() ? ", vsync" : "") +
              "): " + frameTimes.Summary() + "; work per frame: " + workTimes.Summary() +
              "; present: " + presentTimes.Summary());
    EndOfRun();
    Window::Close();
    return 0;
}
#endif

// The editor's play-tests keep a record of their own, beside the player's, which they never touch.
std::string DefaultStoreFile(const Options& o) {
    std::string file = SettingsStore::DefaultFile();
    if (!o.edit) return file;
    return (std::filesystem::path(file).parent_path() / "editor-settings.json").string();
}

}  // namespace

int StartGame(const Options& o) {
    Resources::SetRoot(FindAssets(o));
    auto project = Resources::Load<ProjectSettings>("project");
    if (!project) {
        std::fprintf(stderr, "hopline: no readable assets/project.json under \"%s\"%s%s\n", Resources::Root().c_str(),
                     Resources::LastError().empty() ? "" : ": ", Resources::LastError().c_str());
        return 1;
    }
    Layers::Set(project->layers);
    std::string store = o.save.empty() ? DefaultStoreFile(o) : o.save;
    if (std::string overlap = OverlappingFiles(o, store); !overlap.empty()) {
        std::fprintf(stderr, "hopline: %s; nothing was written\n", overlap.c_str());
        return 2;
    }
    // A given store must be a file: saving over a device or a FIFO would replace it with a file.
    std::error_code ec;
    if (auto type = std::filesystem::status(store, ec).type(); !o.save.empty() &&
                                                               type != std::filesystem::file_type::not_found &&
                                                               type != std::filesystem::file_type::regular) {
        std::fprintf(stderr, "hopline: --save %s is not a regular file\n", store.c_str());
        return 1;
    }
    // The script is read before any output is opened.
    g_script = InputScript();
    if (!o.input.empty()) {
        std::string error;
        if (!g_script.Load(o.input, error)) {
            std::fprintf(stderr, "hopline: input script not used: %s\n", error.c_str());
            return 2;
        }
    }
    // A recording replays with its own seed unless --seed says otherwise.
    g_seed = o.seed            ? *o.seed
             : g_script.Seed() ? *g_script.Seed()
                               : static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::InitState(g_seed);
    if (!o.record.empty()) g_recorder.Start(g_seed);
    SettingsStore::Open(store);
    if (!o.trace.empty() && !Trace::Open(o.trace)) {
        std::fprintf(stderr, "hopline: cannot write the trace file %s\n", o.trace.c_str());
        return 1;
    }
    CatchStopSignals();
    if (o.level || o.edit) {
        g_startLevel = o.edit ? *o.edit : *o.level;
        // Registered after the profile's own start-up work, so it runs after the record is read.
        Engine::OnStartup(StartupPhase::BeforeSceneLoad, &ApplyStartLevel);
    }
    if (std::string error; !StartServices(o, error)) {
        std::fprintf(stderr, "hopline: %s\n", error.c_str());
        return 2;
    }
#ifdef __EMSCRIPTEN__
    const bool dumps = true;  // the page asks for the state at any time
#else
    const bool dumps = !o.dumpState.empty();
#endif
    if (dumps) Root::Scripts::Hub::LevelLoaded.Subscribe(&OnLevelLoadedForDump);
    // Headless runs open no device: every sound is still chosen, given its channel and traced as in the
    // window (the service's own bookkeeping), without loading the mixer and SDL into the process.
    if (o.sound && !o.headless) Audio::Open("");
    Engine::LoadScene(project->startScene);
    return 0;
}

void HeadlessFrame() {
    int64_t frame = Time::FrameCount() + 1;
    g_script.Feed(frame);
    Engine::Frame(g_script.FrameTime(frame, kHeadlessDelta));
}

InputScript& GameInput() { return g_script; }
bool StopRequested() { return g_stopSignal != 0; }

namespace {
// The end of a run: the recording and the state dump written, a failed save reported, the services
// stopped and the trace closed; with tearDown, the engine's scene destroyed first (its objects'
// handlers raise nothing that is traced or written).
int EndRun(const Options& o, int rc, bool tearDown) {
    if (std::string error; !o.record.empty() && !g_recorder.Write(o.record, error)) {
        std::fprintf(stderr, "hopline: cannot write the recording %s\n", error.c_str());
        if (rc == 0) rc = 1;
    }
    if (!o.dumpState.empty()) {
        Root::Scripts::Hub::LevelLoaded.Unsubscribe(&OnLevelLoadedForDump);
        if (rc == 0 && !WriteStateDump(o.dumpState)) {
            std::fprintf(stderr, "hopline: cannot write the state dump %s\n", o.dumpState.c_str());
            rc = 1;
        }
    }
    if (SettingsStore::LastSaveFailed()) {
        std::fprintf(stderr, "hopline: the player record could not be saved to %s (see the log above)\n",
                     SettingsStore::SaveFile().c_str());
        if (rc == 0) rc = 1;
    }
    if (tearDown) Engine::Reset();
    StopServices();
    Audio::Close(/*keepDevice=*/true);  // the process ends: no need to wait for the device's thread
    Trace::Close();
    return rc;
}
}  // namespace

int EndGame(const Options& o, int rc) { return EndRun(o, rc, /*tearDown=*/true); }

#ifdef __EMSCRIPTEN__
// For the page and its tests: the frame count, and the state dump (--dump-state's JSON) written to a
// file in the page's file system.
extern "C" EMSCRIPTEN_KEEPALIVE int hopline_frame() { return static_cast<int>(Time::FrameCount()); }
extern "C" EMSCRIPTEN_KEEPALIVE int hopline_dump_state(const char* file) { return WriteStateDump(file) ? 1 : 0; }
// The page going to the background or away is the app losing focus and pausing: the record is saved.
extern "C" EMSCRIPTEN_KEEPALIVE void hopline_pause(int paused) {
    Engine::SendFocus(!paused);
    Engine::SendPause(paused != 0);
}
#endif

int RunApp(const Options& o, RunEnd end) {
    if (int rc = StartGame(o)) return rc;
#if !defined(HOPLINE_SANITIZE) && !defined(__EMSCRIPTEN__)
    if (end == RunEnd::ExitProcess && o.headless && !o.edit) {
        const int rc = EndRun(o, RunHeadless(o), /*tearDown=*/false);
        std::fflush(nullptr);
        _exit(rc);
    }
#endif
    return EndGame(o, o.edit ? RunEditor(o) : o.headless ? RunHeadless(o) : RunWindow(o));
}

}  // namespace hop
