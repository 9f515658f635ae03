/*
 * Sets the engine up in the calling process for one level and steps it a frame at a time. Start
 * clears the last run, reads the project and script, opens a store in a new folder, stores the
 * level and loads the scene; Frame feeds input before it advances; Stop undoes the set-up. The
 * engine, layers and settings store are shared by the whole process, so two LevelPlay objects
 * cannot run side by side.
 */
#include "support/LevelPlay.h"

#include <stdlib.h>

#include <filesystem>

#include "ball/Player.h"
#include "ball/State.h"
#include "core/PlayerProfile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Json.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "platform/engine/Time.h"
#include "platform/services/SettingsStore.h"

namespace hoptest {

namespace {

// The start-up hook is a function without arguments, so the level reaches ApplyLevel through this
// variable, which must be set before the scene loads.
int g_level = 0;
bool g_hooked = false;
void ApplyLevel() { Root::Scripts::PlayerProfile::SetCurrentLevel(g_level); }

}  // namespace

// The scripts are found beside the assets folder: assets in /src/assets gives
// /src/tests/play/scripts/NAME.
std::string PlayScript(const std::string& name) {
    return (std::filesystem::path(HOPLINE_ASSETS_DIR).parent_path() / "tests" / "play" / "scripts" / name).string();
}

int AuthoredLevelCount() {
    int n = 0;
    // With levels 1, 2 and 4 on disk the result is 2.
    while (
        std::filesystem::exists(std::string(HOPLINE_ASSETS_DIR) + "/Levels/Level_" + std::to_string(n + 1) + ".json"))
        ++n;
    return n;
}

int WinningLineFrames(const std::string& script) {
    std::string text, error;
    hop::Json j;
    if (!hop::ReadTextFile(script, text) || !hop::ParseJson(text, j, error)) return 0;
    // Without "frames", a script whose last event is on frame 620 gives 1020; this relies on the
    // last entry being the latest.
    return j.contains("frames") ? j["frames"].get<int>() : j["events"].back()["frame"].get<int>() + 400;
}

LevelPlay::~LevelPlay() { Stop(); }

bool LevelPlay::Start(int level, const std::string& scriptFile, std::string& error) {
    Stop();
    // Stop returns early when this object has no run, so the engine is reset here as well to clear
    // what other code left.
    hop::Engine::Reset();
    hop::Resources::SetRoot(HOPLINE_ASSETS_DIR);
    std::string text;
    hop::Json project;
    if (!hop::ReadTextFile(std::string(HOPLINE_ASSETS_DIR) + "/project.json", text) ||
        !hop::ParseJson(text, project, error)) {
        // A message from the parser is kept; the general one fills in when there is none.
        if (error.empty()) error = "no readable project.json";
        return false;
    }
    hop::Layers::Set(project["layers"].get<std::vector<std::string>>());
    script_ = hop::InputScript();
    if (!scriptFile.empty() && !script_.Load(scriptFile, error)) return false;
    // mkdtemp writes the final name over the X's, so it needs the string's own buffer. dir_ is set
    // after it succeeds, since a non-empty dir_ tells Stop that there is something to undo.
    std::string tmpl = (std::filesystem::temp_directory_path() / "hopline-play-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        error = "no temporary folder";
        return false;
    }
    dir_ = tmpl;
    hop::SettingsStore::Open(dir_ + "/store");
    // The fixed seed makes repeated runs draw the same random numbers.
    hop::Random::InitState(1);
    g_level = level;
    // The profile is read by start-up work the first time a scene loads in the process; the level is
    // stored after it (as --level does), and directly on later starts.
    if (!g_hooked) {
        g_hooked = true;
        hop::Engine::OnStartup(hop::StartupPhase::BeforeSceneLoad, &ApplyLevel);
    } else {
        ApplyLevel();
    }
    Root::Scripts::PlayerProfile::ResetCoin();
    hop::Engine::LoadScene(project.value("startScene", std::string("scenes/Main")));
    // On a scene error the comma expression copies the message out and yields false.
    return hop::Engine::SceneError().empty() || (error = hop::Engine::SceneError(), false);
}

void LevelPlay::Frame() {
    // The script is asked for the frame about to run: with the count at 0, events of frame 1 are
    // fed.
    script_.Feed(hop::Time::FrameCount() + 1);
    hop::Engine::Frame(1.0f / 60.0f);
}

void LevelPlay::Stop() {
    if (dir_.empty()) return;
    hop::Engine::Reset();
    hop::SettingsStore::Close();
    // With an error code, a folder that cannot be removed does not throw out of the destructor,
    // which calls Stop.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    dir_.clear();
}

std::string LevelPlay::BallState() {
    const auto* ball = Root::Scripts::Character::Player::Instance();
    return ball ? Root::Scripts::Character::StateName(ball->CurrentState()) : "";
}

}  // namespace hoptest
