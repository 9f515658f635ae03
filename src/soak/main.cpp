// hopline-soak: plays level after level in one process, the way a long session does: each level's
// committed winning line where there is one, a restart every few levels, custom draws past the last
// authored level. Reports memory, time and log errors; exits 1 on any logged error or when memory
// grows by more than the allowed amount. Usage: hopline-soak [--levels N] [--assets DIR]
//   [--scripts DIR] [--max-growth-mb M]
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "app/App.h"
#include "ball/Player.h"
#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "levels/ConfigBuilderManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "ui/UiStateDump.h"

#ifndef HOPLINE_DEFAULT_ASSETS
#define HOPLINE_DEFAULT_ASSETS "assets"
#endif

namespace {

using Root::Scripts::Hub;
using Root::Scripts::PlayerProfile;
using Root::Scripts::Character::Player;
using Root::Scripts::Character::State;

// Resident memory of this process in kB.
long RssKb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

int g_loaded = 0;
int g_levelNumber = 0;
void OnLevelLoaded(void*, int32_t n) {
    ++g_loaded;
    g_levelNumber = n;
}

// The centre of a reachable button of the screen shown, by name.
bool FindButton(const char* name, hop::Vec2& at) {
    for (const auto& b : Root::Scripts::UI::UiStateDump::Dump().buttons) {
        if (b.name != name || b.blocked) continue;
        at = {b.rect.min.x + b.rect.Width() / 2, b.rect.min.y + b.rect.Height() / 2};
        return true;
    }
    return false;
}

State BallState() { return Player::Instance() ? Player::Instance()->CurrentState() : State::Undefined; }

}  // namespace

int main(int argc, char** argv) {
    int levels = 200;
    long maxGrowthMb = 64;
    std::string assets = HOPLINE_DEFAULT_ASSETS;
    std::string scripts = std::string(HOPLINE_DEFAULT_ASSETS) + "/../tests/play/scripts";
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--levels") levels = std::atoi(next());
        else if (a == "--assets") assets = next();
        else if (a == "--scripts") scripts = next();
        else if (a == "--max-growth-mb") maxGrowthMb = std::atol(next());
        else {
            std::fprintf(stderr,
                         "usage: hopline-soak [--levels N] [--assets DIR] [--scripts DIR] [--max-growth-mb M]\n");
            return 2;
        }
    }
    if (levels < 1) levels = 1;

    // Errors are counted and the first few shown; the game's info lines are left out.
    int errors = 0, warnings = 0;
    hop::Log::SetSink([&](hop::LogLevel level, std::string_view m) {
        if (level == hop::LogLevel::Error && errors++ < 10)
            std::fprintf(stderr, "soak: error: %.*s\n", int(m.size()), m.data());
        if (level == hop::LogLevel::Warning) ++warnings;
    });

    char tmpl[] = "/tmp/hopline-soak-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const std::string tmp = tmpl;
    hop::Options o;
    o.headless = true;
    o.assets = assets;
    o.save = tmp + "/settings.json";
    o.seed = 1;
    o.level = 1;
    o.offline = true;  // a soak plays, it does not wait on the network
    Hub::LevelLoaded.Subscribe(&OnLevelLoaded);
    if (int rc = hop::StartGame(o)) return rc;

    const auto t0 = std::chrono::steady_clock::now();
    long rssAfterWarmup = 0, rssPeak = 0;
    int wins = 0, restarts = 0, played = 0;
    int64_t frames = 0;
    const int kMaxFramesPerLevel = 3600;
    for (int n = 0; n < levels && !hop::StopRequested(); ++n) {
        // The level just announced (an authored number, also for custom draws): its winning line, if any.
        const int seen = g_loaded;
        while (g_loaded == seen && g_loaded == 0) {
            hop::HeadlessFrame();
            ++frames;
        }
        const int level = g_levelNumber;
        std::string script = scripts + "/level_" + std::to_string(level) + "_win.json";
        // Every 7th level is first abandoned half-way and restarted.
        const bool restart = n % 7 == 3;
        for (int attempt = 0; attempt < (restart ? 2 : 1); ++attempt) {
            if (attempt == 1) {
                Hub::Restart.Raise();
                ++restarts;
            }
            // The line's frames count from the level's first frame, as in its own run.
            hop::InputScript line;
            std::string error;
            const bool hasLine = std::filesystem::exists(script) && line.Load(script, error);
            const int64_t limit = restart && attempt == 0 ? 200 : kMaxFramesPerLevel;
            for (int64_t f = 1; f <= limit && BallState() != State::Complete; ++f) {
                if (hasLine) line.Feed(f);
                hop::HeadlessFrame();
                ++frames;
            }
        }
        ++played;
        if (BallState() == State::Complete) ++wins;
        if (std::getenv("HOPLINE_SOAK_VERBOSE"))
            std::fprintf(stderr, "soak: level %d (%d): %s after %lld frames\n", n + 1, level,
                         BallState() == State::Complete ? "won" : "not won", static_cast<long long>(frames));
        // Won: a finger taps the level-complete screen's collect button, which pays, advances and loads
        // the next level after its delay. Otherwise the level is skipped as a rewarded skip would.
        const int before = g_loaded;
        hop::Vec2 collect;
        for (int f = 0; f < 600 && BallState() == State::Complete && !FindButton("collectBtn", collect); ++f, ++frames)
            hop::HeadlessFrame();
        if (BallState() == State::Complete && FindButton("collectBtn", collect)) {
            hop::Input::Push({hop::PointerType::Down, collect});
            hop::HeadlessFrame();
            hop::Input::Push({hop::PointerType::Up, collect});
            for (int f = 0; f < 600 && g_loaded == before; ++f, ++frames) hop::HeadlessFrame();
        }
        if (g_loaded == before) {
            PlayerProfile::IncrementLevel();
            Hub::LoadNextLevel.Raise();
        }
        for (int f = 0; f < 3 && g_loaded == before; ++f, ++frames) hop::HeadlessFrame();
        long rss = RssKb();
        rssPeak = std::max(rssPeak, rss);
        if (n == std::min(levels - 1, 19)) rssAfterWarmup = rss;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long rssEnd = RssKb();
    Hub::LevelLoaded.Unsubscribe(&OnLevelLoaded);
    int rc = hop::EndGame(o, 0);
    std::filesystem::remove_all(tmp);
    const long growthKb = rssEnd - rssAfterWarmup;
    std::printf(
        "soak: %d levels (%d won by their line, %d restarts), %lld frames in %.1f s; memory after 20 levels "
        "%ld MB, at the end %ld MB (growth %+ld kB), peak %ld MB; %d errors, %d warnings logged\n",
        played, wins, restarts, static_cast<long long>(frames), seconds, rssAfterWarmup / 1024, rssEnd / 1024, growthKb,
        rssPeak / 1024, errors, warnings);
    if (errors > 0 || growthKb > maxGrowthMb * 1024 || rc != 0) return 1;
    return 0;
}
