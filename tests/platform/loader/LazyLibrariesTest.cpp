#include "platform/loader/LazyLibraries.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/GameRun.h"
#include "support/LevelPlay.h"
#include "support/TestSupport.h"

namespace {

using hop::LazyLibraries::Library;

// Every function the programs call through a trampoline is in the library the build found, under
// that name: a misspelt entry or a wrong soname would otherwise show only when that call is made.
TEST(LazyLibraries, EveryListedFunctionResolves) {
    std::string error;
    EXPECT_TRUE(hop::LazyLibraries::ResolveAll(error)) << error;
    for (Library l : {Library::Sdl, Library::Image, Library::Font, Library::Curl, Library::Stb})
        EXPECT_TRUE(hop::LazyLibraries::Loaded(l));
}

// The dynamic loader's own report of what a run loaded (LD_DEBUG=files).
hoptest::GameRun RunReportingLibraries(hoptest::GameArgs args) {
    setenv("LD_DEBUG", "files", 1);
    hoptest::GameRun run = hoptest::RunGame(args);
    unsetenv("LD_DEBUG");
    return run;
}

bool Mentions(const std::string& log, const char* soname) { return log.find(soname) != std::string::npos; }

// A headless, offline game that wins a level, sounds, texts, state dump and all, needs none of them.
TEST(LazyLibraries, AHeadlessOfflineGameLoadsNone) {
    if (!hop::LazyLibraries::Lazy()) GTEST_SKIP() << "the libraries are linked in this build";
    hoptest::GameRun run = RunReportingLibraries(
        {.level = 1, .frames = 900, .inputFile = hoptest::PlayScript("level_1_win.json"), .flags = "--offline"});
    ASSERT_EQ(run.rc, 0) << run.log;
    ASSERT_TRUE(run.State("Complete")) << "the line no longer wins";
    EXPECT_GT(run.Sounds().size(), 0u);
    EXPECT_TRUE(Mentions(run.log, "libc.so")) << "no loader report in the log";
    for (const char* soname : {"libSDL2", "libcurl", "libstb"}) EXPECT_FALSE(Mentions(run.log, soname)) << soname;
}

// A headless screenshot draws through SDL's renderer: the library comes in when it is first called.
TEST(LazyLibraries, AHeadlessScreenshotLoadsSdlOnFirstUse) {
    if (!hop::LazyLibraries::Lazy()) GTEST_SKIP() << "the libraries are linked in this build";
    hoptest::TempDir dir;
    const std::string png = dir.File("shot.png");
    hoptest::GameRun run = RunReportingLibraries({.frames = 2, .flags = "--offline --screenshot " + png});
    ASSERT_EQ(run.rc, 0) << run.log;
    EXPECT_TRUE(Mentions(run.log, "libSDL2-2.0"));
    EXPECT_TRUE(Mentions(run.log, "libSDL2_image"));  // the PNG is written by SDL_image
    EXPECT_FALSE(Mentions(run.log, "libcurl"));
}

}  // namespace
