/*
 * Runs the level editor's window, with ImGui panels drawn over the game's own picture. RunEditor
 * lets the start scene make its level builder, then gives it to a LevelEditor, which holds the
 * level and its undo steps, and to an EditorView, whose Frame runs until the window closes. While
 * editing, game time stands still, the game's UI is hidden and changes are built into the scene
 * after the engine's frame; in a play-test the same scene runs and pointer events go to the game.
 * A SolveTask runs hopline-solve as a child process, and the line it finds can be replayed in a
 * play-test.
 */
#include "app/EditorWindow.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "app/App.h"
#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "core/Hub.h"
#include "editor/LevelEditor.h"
#include "levels/BackgroundData.h"
#include "levels/ConfigBuilderManager.h"
#include "levels/LevelCheck.h"
#include "levels/LevelWriter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Files.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/graphics/Camera.h"
#include "platform/graphics/View.h"
#include "platform/render/FrameCapture.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/Window.h"
#include "platform/ui/UiSystem.h"

namespace hop {

namespace {

using Root::Scripts::Editor::LevelEditor;
using Root::Scripts::Editor::PaletteEntry;
using Root::Scripts::Levels::BackgroundData;
using Root::Scripts::Levels::ConfigBuilderManager;
using Root::Scripts::Levels::ItemData;
using Root::Scripts::Levels::LevelConfig;
using Root::Scripts::Levels::PrefabType;

// Page Up and Page Down move the view four of these steps, 3.2 units.
constexpr float kPanStep = 0.8f;   // world units a wheel notch moves the view
constexpr float kNudge = 0.05f;    // an arrow key's move without a grid
constexpr float kRotateSnap = 15;  // degrees, with Shift held
// The order must match the labels of the grid box in DrawLevelPanel, which also counts on five
// entries. 0 is no grid.
const float kGrids[] = {0, 0.05f, 0.1f, 0.25f, 0.5f};

// Draws the fields of a record through the same declarations the level loader reads. The ids that
// select a template are shown, not edited: a different template is a different item.
class ImGuiFields final : public FieldVisitor {
public:
    ImGuiFields() : FieldVisitor(Mode::Inspect) {}
    // Tells whether a widget changed its value since this visitor was made. DrawInspector makes a
    // new one each frame, so it speaks of that frame alone.
    bool changed = false;

    // With |= the widget is still called when an earlier field has changed. A short-circuiting ||
    // would skip it, and the widget would vanish for that frame.
    void Value(const char* n, bool& v) override { changed |= ImGui::Checkbox(n, &v); }
    void Value(const char* n, int32_t& v) override { changed |= ImGui::DragInt(n, &v, 0.1f); }
    // A level's only enum is prefabType, which selects the template with uniqueId.
    void Enum(const char* n, int32_t& v, std::span<const char* const> names) override {
        // A value without a name in the table is shown as its number.
        if (v >= 0 && static_cast<size_t>(v) < names.size()) ImGui::LabelText(n, "%s", names[static_cast<size_t>(v)]);
        else ImGui::LabelText(n, "%d", v);
    }
    void Value(const char* n, int64_t& v) override { ImGui::LabelText(n, "%lld", static_cast<long long>(v)); }
    void Value(const char* n, float& v) override { changed |= ImGui::DragFloat(n, &v, 0.01f, 0, 0, "%.3f"); }
    // The widget edits a float copy, and v is written only on an edit, so that merely showing a
    // double doesn't round it.
    void Value(const char* n, double& v) override {
        float f = static_cast<float>(v);
        if (ImGui::DragFloat(n, &f, 0.01f, 0, 0, "%.3f")) v = f, changed = true;
    }
    void Value(const char* n, std::string& v) override { ImGui::LabelText(n, "%s", v.c_str()); }
    // The widget writes two floats starting at x, so x and y must lie next to each other in
    // memory. The same goes for the three floats of a Vec3 and the four of a Color.
    void Value(const char* n, Vec2& v) override { changed |= ImGui::DragFloat2(n, &v.x, 0.01f, 0, 0, "%.3f"); }
    void Value(const char* n, Vec3& v) override { changed |= ImGui::DragFloat3(n, &v.x, 0.01f, 0, 0, "%.3f"); }
    void Value(const char* n, Quat& q) override {
        // Shown as the turn about z, the only one levels use; other turns are kept.
        Vec3 e = q.EulerAngles();
        // Angles above 180 are shown as negative ones to fit the widget's range of -180 to 180:
        // 350 is shown as -10.
        float z = e.z > 180 ? e.z - 360 : e.z;
        if (ImGui::DragFloat((std::string(n) + " (deg)").c_str(), &z, 0.5f, -180, 180, "%.1f")) {
            q = Quat::Euler(e.x, e.y, z);
            changed = true;
        }
    }
    void Value(const char* n, Color& v) override { changed |= ImGui::ColorEdit4(n, &v.r); }
    void ObjectRef(const char*, RefSlot) override {}
    bool AssetPath(const char* n, std::string& path) override {
        ImGui::LabelText(n, "%s", path.c_str());
        return false;
    }
    bool BeginStruct(const char* n) override {
        if (!n) return true;
        if (!ImGui::TreeNodeEx(n, ImGuiTreeNodeFlags_DefaultOpen)) return false;
        ImGui::PushID(n);
        return true;
    }
    // Undoes what BeginStruct pushed for an open node in reverse order: the ID first, then the
    // tree node.
    void EndStruct() override {
        ImGui::PopID();
        ImGui::TreePop();
    }
    // Arrays get no widgets, and the size passed in is left as it is.
    bool BeginArray(const char*, size_t&) override { return false; }
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndArray() override {}
    void Fail(const std::string&) override {}
};

// hopline-solve run in the background on the level as edited (saved to a scratch file of its own).
class SolveTask {
public:
    // The solver is told this limit with --budget and has to keep to it itself. Here it only
    // scales the progress bar and its text; nothing stops the child when the time is up.
    static constexpr int kBudgetSeconds = 120;
    // Closing the editor in the middle of a solve ends the child too, so no solver goes on running
    // without a window.
    ~SolveTask() { Cancel(); }

    bool Running() const { return pid_ > 0; }
    // The share of the budget used, not of the work done: 30 s of 120 gives 0.25. It is held at 1
    // because the child may take a little longer than its budget.
    float Progress() const { return Running() ? std::min(1.0f, static_cast<float>(Elapsed() / kBudgetSeconds)) : 1.0f; }
    // Goes on counting after the run has ended, so Poll puts the time into the result text as soon
    // as it sees the end.
    double Elapsed() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }
    const std::string& Result() const { return result_; }
    bool Solved() const { return solved_; }
    const std::string& Line() const { return out_; }
    int Launches() const { return launches_; }

    // Replaces a run still going, writes the level text to a scratch file and starts the solver on
    // it. The folder's name holds this process's id, so two editors open at once don't share
    // files. On a failure the reason is left in result_ and pid_ stays 0, so Running() is false.
    void Start(const std::string& levelText, int32_t levelNumber) {
        Cancel();
        solved_ = false;
        launches_ = 0;
        const auto dir = std::filesystem::temp_directory_path() / ("hopline-solve-" + std::to_string(::getpid()));
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string level = (dir / ("Level_" + std::to_string(levelNumber) + ".json")).string();
        out_ = (dir / "line.json").string();
        log_ = (dir / "solve.log").string();
        // A line left by an earlier solve must not be taken for this one's result. On a first run
        // there is nothing to remove, and the error is ignored.
        std::filesystem::remove(out_, ec);
        std::string error;
        if (!WriteFileAtomically(level, levelText, error)) {
            result_ = error;
            return;
        }
        // The solver is looked for in the folder of the running program. readlink adds no
        // terminating zero, so the string is built from the length it returns. If the link can't
        // be read, the current folder is used.
        char self[4096];
        ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
        const std::string solver =
            (n > 0 ? std::filesystem::path(std::string(self, static_cast<size_t>(n))).parent_path()
                   : std::filesystem::path(".")) /
            "hopline-solve";
        std::vector<std::string> args = {solver,       "--level-file",    level,
                                         "--assets",   Resources::Root(), "--out",
                                         out_,         "--budget",        std::to_string(kBudgetSeconds),
                                         "--no-verify"};
        // These pointers lead into the strings of args, which must stay alive and unchanged until
        // posix_spawn returns. The null pointer marks the end of the list.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        // The child carries these out in order: standard output is opened on the log first, then
        // standard error is made a copy of it. Poll reads the log to explain a failure, so both
        // streams have to end up there. O_TRUNC drops the text of an earlier run.
        posix_spawn_file_actions_addopen(&fa, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        pid_t pid = 0;
        // Returns the error number itself instead of setting errno, and takes the path as given
        // without searching PATH.
        const int rc = posix_spawn(&pid, solver.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) {
            result_ = "hopline-solve did not start (" + solver + ")";
            return;
        }
        // Set only once the child exists: from here on Running() is true, and Poll or Cancel has
        // to collect the child.
        pid_ = pid;
        started_ = std::chrono::steady_clock::now();
        result_ = "Solving...";
    }
    // Asks the child to end and waits until it has, so the caller stands still for that time; the
    // wait also lets the system drop the ended process. With no run going it returns at once and
    // leaves the last result text in place.
    void Cancel() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = 0;
        result_ = "Solve canceled";
    }
    // Checks on the run once a frame.
    void Poll() {
        if (pid_ <= 0) return;
        int status = 0;
        // WNOHANG makes this return at once: 0 while the child still runs, its id once it has
        // ended. That second answer also collects the child, so pid_ must be cleared right after.
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return;
        pid_ = 0;
        InputScript line;
        std::string error;
        // An exit code of 0 isn't enough: the line file must load as an input script too. Only its
        // number of presses is kept here; EnterPlay reads the file again to play it.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && line.Load(out_, error)) {
            solved_ = true;
            launches_ = line.Presses();
            result_ = "Won in " + std::to_string(launches_) + (launches_ == 1 ? " launch" : " launches") + " (" +
                      std::to_string(static_cast<int>(Elapsed())) + " s)";
        } else {
            // The solver's last words say why: no line within the budget, with the best rest reached.
            std::string text;
            // If the log can't be read, text is meant to stay empty, and the message then ends
            // after its colon.
            ReadTextFile(log_, text);
            while (!text.empty() && text.back() == '\n') text.pop_back();
            // Takes what follows the last line break, the trailing ones being gone already:
            // "start\nno line\n" gives "no line". A log of a single line has no break left and is
            // used whole.
            result_ =
                "No winning line: " + text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        }
    }

private:
    // Above 0 from a successful start until the child has been waited for. It must not be used
    // after that, since the system may give the same id to another process.
    pid_t pid_ = 0;
    std::chrono::steady_clock::time_point started_;
    // The file the solver writes its line to, the log of its output, and the text shown in the
    // level panel.
    std::string out_, log_, result_;
    bool solved_ = false;
    int launches_ = 0;
};

// Move, Rotate and Scale change the level and run between the editor's BeginDrag and EndDrag. Box
// and Pan leave the level alone, so they use neither.
enum class Drag { None, Move, Rotate, Scale, Box, Pan };

// Joins the level editor to the window: it turns events into edits or game input and draws the
// panels. The editor, the builder and the renderer belong to the caller and must outlive it,
// because the destructor still frees textures made with that renderer.
class EditorView {
public:
    EditorView(LevelEditor& editor, ConfigBuilderManager& builder, SDL_Renderer* renderer)
        : editor_(editor), builder_(builder), renderer_(renderer) {
        // Backgrounds that don't load are left out, so the entries of the list are never null.
        for (const std::string& path : Resources::List("backgrounds", ".json"))
            if (auto bg = Resources::Load<BackgroundData>(path)) backgrounds_.push_back(bg);
        // The view starts 3.5 units above the start trampoline; with StartY's fallback of -3.5
        // that is height 0.
        camY_ = StartY() + 3.5f;
        // Has to come before EnterEdit: making the icons replaces the level in the scene with
        // single templates, and EnterEdit builds the level again.
        MakeIcons();
        EnterEdit();
    }
    ~EditorView() {
        for (auto& [k, t] : textures_)
            if (t) SDL_DestroyTexture(t);
    }

    // One frame: events, the game's frame, drawing. False when the window is to close.
    bool Frame(float dt);
    // A solver's line is played at the headless game's fixed frame, so that it plays as it was found.
    bool FixedFrames() const { return replaying_; }

private:
    // --- modes ---
    void EnterEdit() {
        // A pointer still down when the test ends gets its release here, at the last place it was
        // seen. While editing, no pointer events are passed to the game, so it would otherwise
        // stay pressed.
        if (Input::PointerHeld()) Input::Push({PointerType::Up, lastPointer_});
        playing_ = false;
        replaying_ = false;
        Time::SetTimeScale(0);
        UiSystem::Instance().SetHidden(true);
        // The play-test has changed the scene without changing the level, so the level is marked
        // as needing a build before Rebuild asks.
        editor_.Invalidate();
        Rebuild();
    }
    // Starts a play-test of the level as edited, with the solver's line if asked. A drag in
    // progress is finished first so that its edit isn't left open. The line is loaded before the
    // mode changes, so a file that can't be read leaves the view in the editor with a message.
    void EnterPlay(bool withLine = false) {
        EndDrag();
        replay_ = InputScript();
        replaying_ = false;
        if (withLine) {
            std::string error;
            if (!replay_.Load(solve_.Line(), error)) {
                Status("Line not played: " + error);
                return;
            }
            replaying_ = true;
        }
        editor_.Invalidate();
        Rebuild();
        // The line's frames count from the frame the level was loaded in, as in a headless run.
        replayStart_ = Time::FrameCount();
        playing_ = true;
        Time::SetTimeScale(1);
        UiSystem::Instance().SetHidden(false);
        Status(replaying_ ? "Playing the solver's line: Esc returns to the editor"
                          : "Play-test: Esc returns to the editor");
    }
    // Called on every editing frame, so it must cost little when there is nothing to build: the
    // editor then answers false, and LevelLoaded isn't raised.
    void Rebuild() {
        if (!editor_.Rebuild()) return;
        // The ball, screens and camera take the level as a newly loaded one.
        Root::Scripts::Hub::LevelLoaded.Raise(editor_.SaveNumber());
    }
    // The height of the first item with the start trampoline's id, or -3.5 in a level that has
    // none.
    float StartY() const {
        for (const ItemData& d : editor_.Level().ItemDataList)
            if (d.UniqueId() == "StartTrampoline") return d.Position().y;
        return -3.5f;
    }

    // --- coordinates ---
    Vec2 WindowToWorld(float wx, float wy) const {
        // The pointer comes in window points, while the renderer's output may have more pixels
        // than that on a dense display, so both sizes are needed. The last step goes through the
        // game's camera and depends on where it stands now.
        int ww, wh, dw, dh;
        SDL_GetWindowSize(Window::Handle(), &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        Vec2 ref = WindowToReference(wx, wy, ww, wh, dw, dh, Screen::Width(), Screen::Height());
        Vec3 w = UiSystem::ScreenToWorld(ref);
        return {w.x, w.y};
    }
    // The way back from WindowToWorld. Reference y runs upward and window y downward, hence 1
    // minus the share of the height. The result is then scaled from output pixels to window
    // points: with 2560 pixels across 1280 points, pixel 800 is point 400.
    ImVec2 WorldToWindow(Vec2 p) const {
        int ww, wh, dw, dh;
        SDL_GetWindowSize(Window::Handle(), &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        Viewport v = Window::GameViewport();
        Vec2 ref = UiSystem::WorldToScreen({p.x, p.y, 0});
        const float refW = static_cast<float>(Screen::Width()), refH = static_cast<float>(Screen::Height());
        float px = static_cast<float>(v.x) + ref.x / refW * static_cast<float>(v.w);
        float py = static_cast<float>(v.y) + (1.0f - ref.y / refH) * static_cast<float>(v.h);
        return {dw > 0 ? px * static_cast<float>(ww) / static_cast<float>(dw) : px,
                dh > 0 ? py * static_cast<float>(wh) / static_cast<float>(dh) : py};
    }
    // True inside the game's picture, edges included; the part of the window around it doesn't
    // count.
    bool OverGame(float wx, float wy) const {
        Vec2 ref;
        int ww, wh, dw, dh;
        SDL_GetWindowSize(Window::Handle(), &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        ref = WindowToReference(wx, wy, ww, wh, dw, dh, Screen::Width(), Screen::Height());
        return ref.x >= 0 && ref.y >= 0 && ref.x <= static_cast<float>(Screen::Width()) &&
               ref.y <= static_cast<float>(Screen::Height());
    }
    // SDL's mouse events come in whole window pixels.
    Vec2 WindowToWorld(int wx, int wy) const { return WindowToWorld(static_cast<float>(wx), static_cast<float>(wy)); }
    bool OverGame(int wx, int wy) const { return OverGame(static_cast<float>(wx), static_cast<float>(wy)); }
    // The mean of the items' positions, not the middle of their bounds. An empty selection returns
    // before the division by its size.
    Vec2 SelectionCentre() const {
        Vec2 c;
        for (int32_t i : editor_.Selection())
            c = c + Vec2{editor_.Level().ItemDataList[i].Position().x, editor_.Level().ItemDataList[i].Position().y};
        return editor_.Selection().empty() ? c : c * (1.0f / static_cast<float>(editor_.Selection().size()));
    }

    // --- input ---
    void HandleEvent(const SDL_Event& e, bool& quit);
    void EditKey(const SDL_KeyboardEvent& k);
    void PressInView(Vec2 world, SDL_Keymod mods);
    void DragTo(Vec2 world, bool shift);
    void EndDrag();

    // --- drawing ---
    void DrawPanels();
    void DrawPalette();
    void DrawInspector();
    void DrawLevelPanel();
    void DrawProblems();
    void DrawOverlay();
    void MakeIcons();
    SDL_Texture* TextureOf(const std::string& file);

    // Shows a message for four seconds, in place of the one before. Unscaled time is used because
    // the editor sets the game's time scale to 0.
    void Status(std::string s) {
        status_ = std::move(s);
        statusUntil_ = Time::UnscaledTime() + 4;
    }
    void Save() {
        std::string error;
        if (editor_.Save(error)) Status("Saved " + editor_.SaveFile());
        else Status("Not saved: " + error);
    }

    LevelEditor& editor_;
    ConfigBuilderManager& builder_;
    SDL_Renderer* renderer_;
    std::vector<std::shared_ptr<BackgroundData>> backgrounds_;
    std::map<std::string, SDL_Texture*> textures_;  // icons and previews by file
    bool playing_ = false;
    // The height of the view's centre in world units. It is put on the camera after each editing
    // frame, and a template clicked in the palette is placed at it.
    float camY_ = 0;
    Drag drag_ = Drag::None;
    // World points: where the drag began and where the pointer was last. Box selection uses them
    // as its two corners.
    Vec2 dragStart_, dragLast_;
    bool boxAdd_ = false;
    // The id of the template being dragged out of the palette; empty when there is none.
    std::string paletteDrag_;
    // True while a held inspector widget has already made its undo step, which the next change is
    // to replace.
    bool inspectorEditing_ = false;
    bool quitAsked_ = false;
    // The last point sent to the game, in reference coordinates, kept for the release that
    // EnterEdit may have to send.
    Vec2 lastPointer_;
    SolveTask solve_;
    InputScript replay_;
    bool replaying_ = false;
    int64_t replayStart_ = 0;
    ImVec2 mouse_{-1, -1};  // the pointer in window points, from the motion events
    std::string status_;
    float statusUntil_ = 0;
};

// ---- input ----

void EditorView::HandleEvent(const SDL_Event& e, bool& quit) {
    // ImGui is given every event, also in a play-test, so that its panels can be used in both
    // modes.
    ImGui_ImplSDL2_ProcessEvent(&e);
    if (e.type == SDL_MOUSEMOTION) mouse_ = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP)
        mouse_ = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
    // The capture flags date from ImGui's last frame: they tell whether a panel wanted the pointer
    // or the keys then.
    const ImGuiIO& io = ImGui::GetIO();
    if (e.type == SDL_QUIT) {
        if (editor_.Dirty() && !quitAsked_) {
            quitAsked_ = true;
            Status("Unsaved changes: Ctrl+S saves them; close again to quit without saving");
        } else {
            quit = true;
        }
        return;
    }
    if (playing_) {
        // The game's own input, as the play window gives it; Esc ends the test.
        int ww, wh, dw, dh;
        SDL_GetWindowSize(Window::Handle(), &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &dw, &dh);
        auto ref = [&](int x, int y) {
            return WindowToReference(static_cast<float>(x), static_cast<float>(y), ww, wh, dw, dh, Screen::Width(),
                                     Screen::Height());
        };
        switch (e.type) {
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE) EnterEdit();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Only one press is passed on at a time, and none that a panel wants. Moves and
                // the release don't ask about panels, so a drag begun in the game and let go over
                // a panel still reaches its end.
                if (!io.WantCaptureMouse && e.button.button == SDL_BUTTON_LEFT && !Input::PointerHeld())
                    Input::Push({PointerType::Down, lastPointer_ = ref(e.button.x, e.button.y)});
                break;
            case SDL_MOUSEMOTION:
                // Motion without a press is dropped: a finger has no hover.
                if (Input::PointerHeld()) Input::Push({PointerType::Move, lastPointer_ = ref(e.motion.x, e.motion.y)});
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && Input::PointerHeld())
                    Input::Push({PointerType::Up, lastPointer_ = ref(e.button.x, e.button.y)});
                break;
            default:
                break;
        }
        return;
    }
    switch (e.type) {
        case SDL_KEYDOWN:
            // Keys typed into a panel's field must not act as shortcuts; Backspace in a number
            // field would delete the selected items.
            if (!io.WantCaptureKeyboard) EditKey(e.key);
            break;
        case SDL_MOUSEWHEEL:
            if (!io.WantCaptureMouse) camY_ += kPanStep * static_cast<float>(e.wheel.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (io.WantCaptureMouse || !OverGame(e.button.x, e.button.y)) break;
            if (e.button.button == SDL_BUTTON_LEFT) {
                PressInView(WindowToWorld(e.button.x, e.button.y), SDL_GetModState());
            } else {
                // Every button but the left one moves the view.
                drag_ = Drag::Pan;
                dragStart_ = dragLast_ = WindowToWorld(e.button.x, e.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (drag_ != Drag::None) DragTo(WindowToWorld(e.motion.x, e.motion.y), SDL_GetModState() & KMOD_SHIFT);
            break;
        case SDL_MOUSEBUTTONUP:
            if (drag_ != Drag::None) {
                // The release may lie beyond the last motion event, so the drag is brought to that
                // point before it ends.
                DragTo(WindowToWorld(e.button.x, e.button.y), SDL_GetModState() & KMOD_SHIFT);
                EndDrag();
            }
            break;
        default:
            break;
    }
}

void EditorView::EditKey(const SDL_KeyboardEvent& k) {
    const bool ctrl = k.keysym.mod & KMOD_CTRL, shift = k.keysym.mod & KMOD_SHIFT;
    // Without a grid an arrow key moves by 0.05, or 0.25 with Shift; on a grid of 0.25 it moves by
    // 0.25, or 1.25 with Shift.
    const float step = (editor_.grid > 0 ? editor_.grid : kNudge) * (shift ? 5 : 1);
    switch (k.keysym.sym) {
        case SDLK_z:
            if (ctrl) (shift ? editor_.Redo() : editor_.Undo());
            break;
        case SDLK_y:
            if (ctrl) editor_.Redo();
            break;
        case SDLK_s:
            if (ctrl) Save();
            break;
        case SDLK_c:
            if (ctrl) editor_.Copy();
            break;
        case SDLK_v:
            if (ctrl) editor_.Paste();
            break;
        case SDLK_d:
            if (ctrl) editor_.DuplicateSelection();
            break;
        case SDLK_a:
            if (ctrl) editor_.SelectAll();
            break;
        case SDLK_DELETE:
        case SDLK_BACKSPACE:
            editor_.DeleteSelection();
            break;
        case SDLK_LEFT:
            editor_.MoveSelection({-step, 0});
            break;
        case SDLK_RIGHT:
            editor_.MoveSelection({step, 0});
            break;
        case SDLK_UP:
            editor_.MoveSelection({0, step});
            break;
        case SDLK_DOWN:
            editor_.MoveSelection({0, -step});
            break;
        case SDLK_q:
            editor_.RotateSelection(shift ? kRotateSnap : 1);
            break;
        case SDLK_e:
            editor_.RotateSelection(shift ? -kRotateSnap : -1);
            break;
        case SDLK_PAGEUP:
            camY_ += kPanStep * 4;
            break;
        case SDLK_PAGEDOWN:
            camY_ -= kPanStep * 4;
            break;
        case SDLK_ESCAPE:
            editor_.ClearSelection();
            break;
        case SDLK_F5:
            EnterPlay();
            break;
        default:
            break;
    }
}

// Decides from what lies under the pointer and the keys held what a left press begins. An
// unselected item is selected, and the same press can go on to drag it. A selected one keeps the
// whole selection, so that a group can be dragged by any member. Empty space starts a box, but
// with Ctrl or Alt held it turns or scales the current selection, so those drags needn't begin on
// an item.
void EditorView::PressInView(Vec2 p, SDL_Keymod mods) {
    const bool shift = mods & KMOD_SHIFT, ctrl = mods & KMOD_CTRL, alt = mods & KMOD_ALT;
    const int32_t hit = editor_.Pick(p);
    dragStart_ = dragLast_ = p;
    if (hit >= 0 && !editor_.IsSelected(hit)) editor_.Select(hit, shift);
    else if (hit >= 0 && shift && !ctrl && !alt) {
        editor_.Select(hit, true);  // a second Shift+click takes it out again
        return;
    }
    if (hit < 0 && !ctrl && !alt) {
        drag_ = Drag::Box;
        boxAdd_ = shift;
        return;
    }
    // Ctrl or Alt on empty space gets here with nothing selected, and then there is nothing to
    // drag.
    if (editor_.Selection().empty()) return;
    drag_ = ctrl ? Drag::Rotate : alt ? Drag::Scale : Drag::Move;
    // Must be matched by the editor's EndDrag, which EndDrag below calls for these three kinds.
    editor_.BeginDrag();
}

// Move, rotate and scale pass on the whole change since the press, not the step since the last
// motion. A press at x 1.0 with the pointer at 1.3 and then 1.5 gives 0.3 and then 0.5.
void EditorView::DragTo(Vec2 p, bool shift) {
    const Vec2 c = SelectionCentre();
    switch (drag_) {
        case Drag::Move:
            editor_.DragMove({p.x - dragStart_.x, p.y - dragStart_.y});
            break;
        case Drag::Rotate: {
            // The turn is the angle between two lines from the centre, one to the press and one to
            // the pointer: from its right to straight above is 90 degrees. Across the left side
            // the difference can jump by a full circle, from 170 to -170 giving -340, which is the
            // same turn as 20.
            const float a0 = std::atan2(dragStart_.y - c.y, dragStart_.x - c.x);
            const float a1 = std::atan2(p.y - c.y, p.x - c.x);
            editor_.DragRotate((a1 - a0) * kRad2Deg, shift ? kRotateSnap : 0);
            break;
        }
        case Drag::Scale: {
            const float d0 = std::hypot(dragStart_.x - c.x, dragStart_.y - c.y);
            const float d1 = std::hypot(p.x - c.x, p.y - c.y);
            // Scales by the ratio of the distances from the centre: 0.5 at the press and 1.0 now
            // doubles the size. A press within 0.05 of the centre does nothing, as the ratio would
            // be huge or a division by zero. The clamp keeps one drag between a tenth and ten
            // times.
            if (d0 > 0.05f) editor_.DragScale(std::clamp(d1 / d0, 0.1f, 10.0f));
            break;
        }
        case Drag::Pan:
            // The grabbed point stays under the pointer: the view moves by what the pointer moved.
            camY_ -= p.y - dragLast_.y;
            // Puts p.y back to the grabbed height. With the last point at 2.0 and the pointer at
            // 2.5, the view goes down by 0.5, and the pointer is then over 2.0 again, which is
            // what dragLast_ must hold. Only the height is panned.
            p.y -= p.y - dragLast_.y;
            break;
        default:
            break;
    }
    dragLast_ = p;
}

// Closes the edit or, for a box, selects only now what lies in it. With no drag in progress it
// does nothing, so EnterPlay can call it at any moment.
void EditorView::EndDrag() {
    switch (drag_) {
        case Drag::Move:
        case Drag::Rotate:
        case Drag::Scale:
            editor_.EndDrag();
            break;
        case Drag::Box:
            editor_.SelectBox(dragStart_, dragLast_, boxAdd_);
            break;
        default:
            break;
    }
    drag_ = Drag::None;
}

// ---- drawing ----

SDL_Texture* EditorView::TextureOf(const std::string& file) {
    // A failed load is kept as a null entry too, so a missing file isn't tried again on every
    // frame; callers have to test for null. A file that changes later isn't read again, since the
    // path is already known.
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second;
    SDL_Texture* t = IMG_LoadTexture(renderer_, file.c_str());
    textures_[file] = t;
    return t;
}

// A picture of each template: the template built alone and drawn offscreen through the game's renderer.
void EditorView::MakeIcons() {
    Camera* cam = Camera::Main();
    // Without a camera there are no icons, and the palette shows buttons with the templates' ids
    // instead.
    if (!cam) return;
    UiSystem::Instance().SetHidden(true);
    // The loop reframes the game's own camera for each icon, so its size and place are kept and
    // put back afterwards.
    const float size = cam->OrthographicSize();
    const Vec3 camAt = cam->GetTransform().Position();
    const std::string dir = (std::filesystem::temp_directory_path() / "hopline-editor-icons").string();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    for (const PaletteEntry& e : editor_.Palette()) {
        LevelConfig one("icon",
                        {ItemData(e.prefabType, e.uniqueId, {0, 0, 0}, Quat::Identity(), Vec3::One(), {}, {}, {})});
        one.backgroundData = editor_.Level().backgroundData;
        builder_.BuildConfig(one, "icon");
        // Framed to the item's bounds in the icon's portrait shape.
        Vec3 mn{-0.5f, -0.5f, 0}, mx{0.5f, 0.5f, 0};
        if (!builder_.Items().empty()) Root::Scripts::Levels::ItemBounds(builder_.Items().front().Get(), mn, mx);
        const float aspect = 90.0f / 160.0f;
        // The orthographic size is half the visible height, so the half width is divided by the
        // aspect to compare the two. An item 1 wide and 0.5 high needs 0.5 / 0.5625 = 0.889 for
        // its width against 0.25 for its height; with the margin that gives about 1.07.
        cam->SetOrthographicSize(std::max((mx.y - mn.y) * 0.5f, (mx.x - mn.x) * 0.5f / aspect) * 1.15f + 0.05f);
        cam->GetTransform().SetPosition({(mn.x + mx.x) * 0.5f, (mn.y + mx.y) * 0.5f, camAt.z});
        const std::string file = dir + "/" + e.uniqueId + ".png";
        // Loaded straight after it is written, so that the palette finds it in textures_ under the
        // same path.
        if (FrameCapture::RenderOffscreenPng(90, 160, file)) TextureOf(file);
    }
    cam->SetOrthographicSize(size);
    cam->GetTransform().SetPosition(camAt);
    // The scene now holds the last template instead of the level, so the level has to be built
    // again.
    editor_.Invalidate();
}

void EditorView::DrawPalette() {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(250, 600), ImGuiCond_FirstUseEver);
    // ImGui wants End after every Begin, also when Begin returns false for a collapsed window; the
    // other panels do the same.
    if (!ImGui::Begin("Palette")) {
        ImGui::End();
        return;
    }
    ImGui::TextWrapped("Click to place at the view's centre, or drag into the view.");
    const std::pair<PrefabType, const char*> groups[] = {{PrefabType::Trampoline, "Trampolines"},
                                                         {PrefabType::InteractiveElement, "Elements"},
                                                         {PrefabType::Platform, "Platforms"},
                                                         {PrefabType::Undefined, "Other"}};
    // Must be the folder MakeIcons writes to, as the full path is the key of the icon.
    const std::string dir = (std::filesystem::temp_directory_path() / "hopline-editor-icons").string();
    for (const auto& [type, title] : groups) {
        bool any = false;
        for (const PaletteEntry& e : editor_.Palette()) any = any || e.prefabType == type;
        if (!any || !ImGui::CollapsingHeader(title, ImGuiTreeNodeFlags_DefaultOpen)) continue;
        int column = 0;
        for (const PaletteEntry& e : editor_.Palette()) {
            if (e.prefabType != type) continue;
            ImGui::PushID(e.uniqueId.c_str());
            // Three to a row: the entries counted 0, 3, 6 and so on start a new one.
            if (column++ % 3 != 0) ImGui::SameLine();
            ImGui::BeginGroup();
            // Looked up with count first, because the index operator alone would add an empty
            // entry for a missing icon.
            SDL_Texture* icon =
                textures_.count(dir + "/" + e.uniqueId + ".png") ? textures_[dir + "/" + e.uniqueId + ".png"] : nullptr;
            bool clicked =
                icon ? ImGui::ImageButton(icon, ImVec2(54, 96)) : ImGui::Button(e.uniqueId.c_str(), ImVec2(62, 104));
            if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left)) paletteDrag_ = e.uniqueId;
            // ImGui reports the click on release, and paletteDrag_ is still set then if the
            // pointer was dragged. A drag that ends on its own button is therefore not taken for a
            // click as well.
            if (clicked && paletteDrag_.empty()) editor_.Place(e.uniqueId, {0, camY_});
            ImGui::TextUnformatted(e.uniqueId.c_str());
            ImGui::EndGroup();
            ImGui::PopID();
        }
    }
    ImGui::End();
}

void EditorView::DrawInspector() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 338, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(330, 420), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Inspector")) {
        ImGui::End();
        return;
    }
    const auto& sel = editor_.Selection();
    if (sel.empty()) {
        ImGui::TextDisabled("Nothing selected.");
        inspectorEditing_ = false;
    } else if (sel.size() > 1) {
        ImGui::Text("%zu items selected", sel.size());
        if (ImGui::Button("Turn -15")) editor_.RotateSelection(-15);
        ImGui::SameLine();
        if (ImGui::Button("Turn +15")) editor_.RotateSelection(15);
        if (ImGui::Button("Delete")) editor_.DeleteSelection();
        inspectorEditing_ = false;
    } else {
        const int32_t i = sel.front();
        // The widgets work on a copy, and a change goes back through ReplaceItem, so that the
        // editor can record it for undo.
        ItemData copy = editor_.Level().ItemDataList[i];
        ImGui::Text("Item %d", i);
        ImGui::PushItemWidth(190);
        ImGuiFields fields;
        copy.Fields(fields);
        ImGui::PopItemWidth();
        // One undo step per widget held: changes while the same widget stays active merge.
        const bool active = ImGui::IsAnyItemActive();
        if (fields.changed) {
            // Takes back the step made by the widget's previous change, so that a whole drag
            // leaves one step: a value drawn from 1.0 through 1.1 to 1.2 is undone straight to
            // 1.0. The copy was taken before this Undo and already holds the newest value.
            if (inspectorEditing_) editor_.Undo();
            editor_.ReplaceItem(i, copy);
            inspectorEditing_ = active;
        } else if (!active) {
            inspectorEditing_ = false;
        }
        if (ImGui::Button("Duplicate (Ctrl+D)")) editor_.DuplicateSelection();
        ImGui::SameLine();
        if (ImGui::Button("Delete (Del)")) editor_.DeleteSelection();
    }
    ImGui::End();
}

void EditorView::DrawLevelPanel() {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x - 338, 436), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(330, 330), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Level")) {
        ImGui::End();
        return;
    }
    int number = editor_.SaveNumber();
    ImGui::PushItemWidth(120);
    if (ImGui::InputInt("save as level", &number)) editor_.SetSaveNumber(number);
    int ideal = editor_.Level().IdealNumberShoots;
    if (ImGui::InputInt("IdealNumberShoots", &ideal)) editor_.SetIdealNumberShoots(ideal);
    int grid = 0;
    // A grid value that isn't in the table is shown as "off". The comparison is exact, which works
    // because the box sets values from the same table.
    for (int k = 0; k < 5; ++k)
        if (editor_.grid == kGrids[k]) grid = k;
    const char* grids[] = {"off", "0.05", "0.1", "0.25", "0.5"};
    if (ImGui::Combo("grid", &grid, grids, 5)) editor_.grid = kGrids[grid];
    ImGui::PopItemWidth();
    // Backgrounds with a preview of their picture.
    ImGui::TextUnformatted("Background");
    const BackgroundData* current = editor_.Level().backgroundData.get();
    int column = 0;
    for (const auto& bg : backgrounds_) {
        ImGui::PushID(bg->Path().c_str());
        if (column++ % 4 != 0) ImGui::SameLine();
        // A background without a picture, or with one that can't be loaded, gets a button with its
        // id.
        SDL_Texture* t = bg->texture ? TextureOf(Resources::FilePath(bg->texture->Path(), ".png")) : nullptr;
        const bool chosen = bg.get() == current;
        // chosen is fixed before the button is drawn, so the colour pushed here is popped even
        // when this click changes the background.
        if (chosen) ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(1, 0.6f, 0.1f, 1));
        const bool pick = t ? ImGui::ImageButton(t, ImVec2(48, 48)) : ImGui::Button(bg->id.c_str(), ImVec2(56, 56));
        if (chosen) ImGui::PopStyleColor();
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", bg->id.c_str());
        if (pick) editor_.SetBackground(bg);
        ImGui::PopID();
    }
    ImGui::Separator();
    if (ImGui::Button("Save (Ctrl+S)")) Save();
    ImGui::SameLine();
    if (ImGui::Button("Play (F5)")) EnterPlay();
    ImGui::SameLine();
    // The depth is read before the button, and EndDisabled follows in either case, so a click that
    // empties the undo list doesn't upset the pairing.
    ImGui::BeginDisabled(editor_.UndoDepth() == 0);
    if (ImGui::Button("Undo")) editor_.Undo();
    ImGui::EndDisabled();
    ImGui::SameLine();
    ImGui::BeginDisabled(editor_.RedoDepth() == 0);
    if (ImGui::Button("Redo")) editor_.Redo();
    ImGui::EndDisabled();
    ImGui::TextWrapped("%s%s", editor_.SaveFile().c_str(), editor_.Dirty() ? " (unsaved changes)" : "");
    ImGui::Separator();
    if (solve_.Running()) {
        ImGui::ProgressBar(solve_.Progress(), ImVec2(180, 0));
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) solve_.Cancel();
        ImGui::Text("%.0f s of the solver's %d s budget", solve_.Elapsed(), SolveTask::kBudgetSeconds);
    } else {
        // The solver gets the level as it stands in the editor, unsaved changes included.
        if (ImGui::Button("Solve")) solve_.Start(editor_.Text(), editor_.SaveNumber());
        if (solve_.Solved()) {
            ImGui::SameLine();
            if (ImGui::Button("Play the line")) EnterPlay(true);
            ImGui::SameLine();
            if (ImGui::Button("Use as IdealNumberShoots")) editor_.SetIdealNumberShoots(solve_.Launches());
        }
    }
    if (!solve_.Result().empty()) ImGui::TextWrapped("%s", solve_.Result().c_str());
    ImGui::End();
}

void EditorView::DrawProblems() {
    ImGui::SetNextWindowPos(ImVec2(8, 616), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(250, 200), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Problems")) {
        ImGui::End();
        return;
    }
    const auto& problems = editor_.Problems();
    if (problems.empty()) ImGui::TextColored(ImVec4(0.5f, 0.9f, 0.5f, 1), "The level keeps every layout rule.");
    for (size_t k = 0; k < problems.size(); ++k) {
        const auto& p = problems[k];
        // Two problems can have the same label, so the index tells their rows apart for ImGui.
        ImGui::PushID(static_cast<int>(k));
        std::string label = (p.item >= 0 ? "item " + std::to_string(p.item) + ": " : std::string()) + p.message;
        // A problem with a negative item number concerns no single item: its row is shown, but a
        // click selects nothing.
        if (ImGui::Selectable(label.c_str(), p.item >= 0 && editor_.IsSelected(p.item)) && p.item >= 0)
            editor_.Select(p.item);
        ImGui::PopID();
    }
    ImGui::End();
}

void EditorView::DrawOverlay() {
    // The background list is drawn over the game's picture but beneath the panels, so marks never
    // cover a panel.
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    auto box = [&](int32_t i, ImU32 colour, float thickness) {
        Vec3 mn, mx;
        if (!editor_.Bounds(i, mn, mx)) return;
        // The top left corner takes the largest y and the bottom right the smallest, since window
        // y runs downward.
        ImVec2 a = WorldToWindow({mn.x, mx.y}), b = WorldToWindow({mx.x, mn.y});
        dl->AddRect(ImVec2(a.x - 2, a.y - 2), ImVec2(b.x + 2, b.y + 2), colour, 3, 0, thickness);
    };
    for (const auto& p : editor_.Problems())
        if (p.item >= 0) {
            Vec3 mn, mx;
            // An item without bounds has no place to mark; it is still listed in the problems
            // panel.
            if (!editor_.Bounds(p.item, mn, mx)) continue;
            ImVec2 c = WorldToWindow({(mn.x + mx.x) / 2, (mn.y + mx.y) / 2});
            dl->AddCircle(c, 14, IM_COL32(230, 40, 40, 255), 24, 3);
            dl->AddText(ImVec2(c.x + 12, c.y - 22), IM_COL32(230, 40, 40, 255), "!");
        }
    for (int32_t i : editor_.Selection()) box(i, IM_COL32(255, 170, 20, 255), 2.5f);
    if (drag_ == Drag::Box) {
        ImVec2 a = WorldToWindow(dragStart_), b = WorldToWindow(dragLast_);
        dl->AddRectFilled(a, b, IM_COL32(255, 170, 20, 40));
        dl->AddRect(a, b, IM_COL32(255, 170, 20, 200));
    }
    if (!paletteDrag_.empty()) {
        ImVec2 m = ImGui::GetMousePos();
        dl->AddText(ImGui::GetFont(), 18, ImVec2(m.x + 12, m.y), IM_COL32(255, 255, 255, 255), paletteDrag_.c_str());
    }
}

void EditorView::DrawPanels() {
    if (!playing_) {
        DrawPalette();
        DrawInspector();
        DrawLevelPanel();
        DrawProblems();
        DrawOverlay();
        // A template dragged from the palette lands where it is let go over the game.
        if (!paletteDrag_.empty() && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) {
            ImVec2 m = ImGui::GetMousePos();
            // Let go over a panel or outside the game's picture, the template isn't placed.
            if (!ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) && OverGame(m.x, m.y))
                editor_.Place(paletteDrag_, WindowToWorld(m.x, m.y));
            // Cleared wherever the button was let go, and only after DrawPalette has run, which
            // still needs it to tell a drag from a click.
            paletteDrag_.clear();
        }
    } else {
        ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
        ImGui::Begin("Play-test", nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
        ImGui::TextUnformatted("Playing level as edited.");
        if (ImGui::Button("Back to the editor (Esc)")) EnterEdit();
        ImGui::End();
    }
    if (!status_.empty() && Time::UnscaledTime() < statusUntil_) {
        ImGuiIO& io = ImGui::GetIO();
        ImGui::GetForegroundDrawList()->AddText(ImGui::GetFont(), 18, ImVec2(270, io.DisplaySize.y - 30),
                                                IM_COL32(255, 255, 255, 255), status_.c_str());
    }
}

// The order matters. Events and the replayed line come before the engine's frame, so that this
// frame sees them. The level is rebuilt and the camera set after it, so that the editor's view is
// the one drawn. Panels come last, so an edit made in one is built in the next frame.
bool EditorView::Frame(float dt) {
    bool quit = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) HandleEvent(e, quit);
    solve_.Poll();
    // The frame in which the level was loaded counts as the line's frame 1. If that was frame 500,
    // the next one is 501 and feeds 501 - 500 + 1 = 2.
    if (playing_ && replaying_) replay_.Feed(Time::FrameCount() + 1 - replayStart_ + 1);
    Engine::Frame(dt);
    if (!playing_) {
        Rebuild();
        // The editor holds the view: straight up the level, at the height the wheel chose.
        if (Camera* cam = Camera::Main()) {
            Vec3 p = cam->GetTransform().Position();
            cam->GetTransform().SetPosition({0, camY_, p.z});
        }
    }
    RenderSystem::Draw(renderer_, Window::GameViewport());
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    // This ImGui's SDL backend reads the pointer only while the window holds the keyboard focus (not
    // so under a bare X server, for one); the motion events always say where it is.
    ImGui::GetIO().MousePos = mouse_;
    ImGui::NewFrame();
    DrawPanels();
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    return !quit;
}

}  // namespace

int RunEditor(const Options& o) {
    if (!Window::Open(1280, 900, "Hopline level editor")) return 1;
    // The scene's first frames spawn the builder, which builds the stored level.
    Engine::Frame(1.0f / 60);
    // A second frame, because the first may only have made the builder's object and the level is
    // looked for right after.
    Engine::Frame(1.0f / 60);
    Scene* scene = Engine::ActiveScene();
    auto* builder = scene ? scene->FindFirst<ConfigBuilderManager>() : nullptr;
    if (!builder) {
        std::fprintf(stderr, "hopline: the start scene has no level builder to edit with\n");
        Window::Close();
        return 1;
    }
    LevelEditor editor(*builder);
    std::string error;
    // o.edit must hold a level number; RunApp comes here only when it does.
    if (!editor.Open(*o.edit, error)) {
        // Never offered for editing: saving would write over what could not be read.
        std::fprintf(stderr, "hopline: level %d not opened: %s\n", *o.edit, error.c_str());
        Window::Close();
        return 1;
    }
    int rc = 0;
    {
        // Lives in a block of its own so that its textures are freed and a running solver is ended
        // before Window::Close below.
        EditorView view(editor, *builder, Window::Renderer());
        using Clock = std::chrono::steady_clock;
        auto last = Clock::now();
        for (int frame = 0;; ++frame) {
            auto now = Clock::now();
            // A long stall, such as the blocking wait when a solve is canceled, counts as no more
            // than kMaxDelta of game time.
            float dt = std::min(std::chrono::duration<float>(now - last).count(), Time::kMaxDelta);
            if (view.FixedFrames()) dt = 1.0f / 60;
            last = now;
            // A stop signal ends the editor as a confirmed close does: nothing is saved on the way out.
            bool running = view.Frame(dt) && !StopRequested();
            // frame counts from 0, so --frames 3 ends after frame 2. --frames 0 still draws one
            // frame.
            const bool lastFrame = !running || (o.frames >= 0 && frame + 1 >= o.frames);
            // Taken before Present, because SDL doesn't promise what the back buffer holds
            // afterwards. A picture that can't be saved makes the exit code 1.
            if (lastFrame && !o.screenshot.empty() &&
                !FrameCapture::SavePng(Window::Renderer(), Window::GameViewport(), o.screenshot))
                rc = 1;
            Window::Present();
            if (lastFrame) break;
            // Without vsync nothing else holds the loop back, and it would keep a processor core
            // busy.
            if (!Window::VSync()) SDL_Delay(10);
        }
    }
    if (StopRequested() && editor.Dirty())
        std::fprintf(stderr, "hopline: stopped by a signal; the unsaved changes to %s are lost\n",
                     editor.SaveFile().c_str());
    // Time scale and UI visibility are shared with the rest of the game, so the values set for
    // editing are undone before the caller ends the run.
    Time::SetTimeScale(1);
    UiSystem::Instance().SetHidden(false);
    Window::Close();
    return rc;
}

}  // namespace hop
