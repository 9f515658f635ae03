#pragma once
// A scene for the ball: the real ball template, live tuning values, the start and finish markers,
// and the run's event trace read back as (event, args) pairs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ball/Player.h"
#include "controls/TrampolineDefault.h"
#include "core/FinishMarker.h"
#include "core/GameManager.h"
#include "core/GameSettings.h"
#include "core/Hub.h"
#include "core/StartMarker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "platform/engine/Trace.h"
#include "support/TestSupport.h"

namespace balltest {

struct TraceLine {
    std::string event;
    hop::Json args;
};

class BallScene : public ::testing::Test {
protected:
    void SetUp() override {
        // The real templates, seen from a scratch assets folder that also holds the test's scenes.
        std::filesystem::create_directory_symlink(std::string(HOPLINE_ASSETS_DIR) + "/templates",
                                                  dir.File("templates"));
        hop::Layers::Set({"Default", "Ball", "Rope", "Trigger", "UI", "Ignore"});
        hoptest::LoadEmptyScene(dir);
        hop::Scene& s = Scene();
        settings = s.CreateObject("Settings")->AddComponent<Root::Scripts::GameSettings>();
        settings->Init();
        ASSERT_TRUE(hop::Trace::Open(dir.File("trace.jsonl")));
    }
    void TearDown() override {
        hop::Trace::Close();
        hop::Engine::Reset();
    }

    static hop::Scene& Scene() { return *hop::Engine::ActiveScene(); }

    // Marker objects at world heights (x = 0); the start marker under parent when given.
    void Markers(float startY, float finishY, hop::Transform* parent = nullptr) {
        hop::GameObject* start = Scene().CreateObject("Start", parent);
        start->AddComponent<Root::Scripts::StartMarker>();
        start->GetTransform().SetPosition({0, startY, 0});
        hop::GameObject* finish = Scene().CreateObject("Finish");
        finish->AddComponent<Root::Scripts::FinishMarker>();
        finish->GetTransform().SetPosition({0, finishY, 0});
    }

    // A ball from the real template, registered as bootstrap does.
    Root::Scripts::Character::Player* SpawnBall() {
        auto t = hop::Resources::Load<hop::Template>("templates/Ball");
        EXPECT_TRUE(t) << hop::Resources::LastError();
        hop::GameObject* o = hop::Instantiate(t);
        auto* p = o ? o->GetComponent<Root::Scripts::Character::Player>() : nullptr;
        if (p) p->Init();
        return p;
    }

    // The rope solver bootstrap would spawn, from its template.
    static hop::RopeSolver* Solver() {
        using Root::Scripts::GameManager;
        if (!GameManager::MainRopeSolver) {
            hop::GameObject* o = hop::Instantiate(hop::Resources::Load<hop::Template>("templates/RopeSolver"));
            GameManager::MainRopeSolver = o->GetComponent<hop::RopeSolver>();
        }
        return GameManager::MainRopeSolver.Get();
    }
    // An item from its real template, as the level builder places it.
    static hop::GameObject* SpawnItem(const std::string& id, hop::Vec3 at) {
        Solver();
        auto t = hop::Resources::Load<hop::Template>("templates/items/" + id);
        EXPECT_TRUE(t) << id << ": " << hop::Resources::LastError();
        return hop::Instantiate(t, at, hop::Quat::Identity());
    }
    static Root::Scripts::Control::TrampolineDefault* SpawnTrampoline(const std::string& id, hop::Vec3 at) {
        hop::GameObject* o = SpawnItem(id, at);
        return o ? o->GetComponent<Root::Scripts::Control::TrampolineDefault>() : nullptr;
    }

    // Every traced raise so far.
    std::vector<TraceLine> Trace() const {
        std::vector<TraceLine> out;
        std::string text;
        hop::ReadTextFile(dir.File("trace.jsonl"), text);
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            hop::Json j;
            std::string err;
            if (hop::ParseJson(text.substr(at, end - at), j, err)) out.push_back({j["event"], j["args"]});
            at = end + 1;
        }
        return out;
    }
    // Raises of one event so far.
    int Count(const std::string& event) const {
        int n = 0;
        for (const auto& l : Trace()) n += l.event == event;
        return n;
    }

    hoptest::TempDir dir;
    Root::Scripts::GameSettings* settings = nullptr;
};

}  // namespace balltest
