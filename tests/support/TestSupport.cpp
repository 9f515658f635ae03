/*
 * Gives tests control over state that the whole process shares: the log sink, file faults, the
 * engine, the resources' root and the layer table. LogCapture and FileFault act from construction
 * to destruction, while the engine helpers change things until the next reset or set.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"

namespace hoptest {

void InstallEnvironment() {
    // Tests start with no scene; each test loads what it needs.
}

// The sink holds this object's address, so the capture must stay where it was built. Lines are
// kept as "LEVELNAME: message" and are not passed on to the earlier sink.
LogCapture::LogCapture() {
    previous_ = hop::Log::SetSink([this](hop::LogLevel level, std::string_view msg) {
        lines_.push_back(std::string(hop::Log::LevelName(level)) + ": " + std::string(msg));
    });
}

// Nested captures have to end in reverse order, or an outdated sink is put back.
LogCapture::~LogCapture() { hop::Log::SetSink(std::move(previous_)); }

bool LogCapture::Contains(const std::string& part) const {
    for (const auto& l : lines_)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "hopline-test-XXXXXX").string();
    char* p = mkdtemp(tmpl.data());
    path_ = p ? p : tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The name may hold folders, which are created first: "scenes/Empty.json" makes scenes.
void TempDir::Write(const std::string& name, const std::string& text) const {
    std::filesystem::path p = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

FileFault::FileFault(std::string op, std::string suffix, int err) {
    hop::FileFaults::Set(
        [op = std::move(op), suffix = std::move(suffix), err](std::string_view o, const std::string& f) {
            // The size is checked first because the subtraction would wrap for a name shorter than
            // the suffix. A result of 0 lets the operation go ahead.
            bool match =
                o == op && f.size() >= suffix.size() && f.compare(f.size() - suffix.size(), suffix.size(), suffix) == 0;
            return match ? err : 0;
        });
}

// Faults are cleared, not restored, so an outer FileFault does not come back when an inner one
// ends.
FileFault::~FileFault() { hop::FileFaults::Set(nullptr); }

void ResetEngine(const std::string& assetsDir) {
    hop::Engine::Reset();
    hop::Resources::SetRoot(assetsDir);
}

// The resources' root now lies in dir, so a test that needs the real assets must set the root
// again afterwards.
void LoadEmptyScene(const TempDir& dir) {
    dir.Write("scenes/Empty.json", R"({"objects": []})");
    ResetEngine(dir.Path());
    hop::Engine::LoadScene("scenes/Empty");
}

void RunFrames(int n, float dt) {
    for (int i = 0; i < n; ++i) hop::Engine::Frame(dt);
}

// The root must be set beforehand. On false the layer table is left as it was, and no test failure
// is recorded.
bool UseProjectLayers() {
    std::string text, error;
    hop::Json j;
    if (!hop::ReadTextFile(hop::Resources::FilePath("project", ".json"), text) || !hop::ParseJson(text, j, error) ||
        !j.contains("layers"))
        return false;
    hop::Layers::Set(j["layers"].get<std::vector<std::string>>());
    return true;
}

hop::Json ReadJson(const std::string& file) {
    std::string text, err;
    hop::Json j;
    // EXPECT is used because ASSERT cannot stand in a function that returns a value; a bad file is
    // reported and the caller carries on.
    EXPECT_TRUE(hop::ReadTextFile(file, text)) << file;
    EXPECT_TRUE(hop::ParseJson(text, j, err)) << file << ": " << err;
    return j;
}

}  // namespace hoptest
