#pragma once
// Shared test helpers: a clean engine per test, log capture, temporary folders, asset files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Json.h"
#include "platform/engine/Log.h"

namespace hoptest {

void InstallEnvironment();

// Captures log lines while alive; lines not expected make the test fail at the end unless allowed.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Contains(const std::string& part) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
    hop::Log::Sink previous_;
};

// A fresh temporary folder, removed at destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& name, const std::string& text) const;

private:
    std::string path_;
};

// While alive, the file layer's operation op ("open", "read", "write", "fsync", "rename") fails with
// err for files whose name ends with suffix.
class FileFault {
public:
    FileFault(std::string op, std::string suffix, int err);
    ~FileFault();
    FileFault(const FileFault&) = delete;
    FileFault& operator=(const FileFault&) = delete;
};

// Resets the engine (no scene, clocks at 0) and points resources at dir (default: the real assets).
void ResetEngine(const std::string& assetsDir = HOPLINE_ASSETS_DIR);
// Loads an empty scene so objects can be created.
void LoadEmptyScene(const TempDir& dir);
// Runs n frames of dt seconds.
void RunFrames(int n, float dt = 1.0f / 60.0f);
// Sets the layer table from project.json under the resources' root, as the game does at start;
// false when it cannot be read.
bool UseProjectLayers();
// A JSON file's contents; a file that cannot be read or parsed fails the test and gives null.
hop::Json ReadJson(const std::string& file);

}  // namespace hoptest
