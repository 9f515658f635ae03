/*
 * Builds a small scene for each case and checks that the markers' own lookup returns the component
 * the scene's FindFirst returns, through object order, deactivation and pending destruction. Each
 * case starts from a freshly loaded empty scene, is searched before and after one frame, and ends
 * with an engine reset, so that no marker carries over into the next. Results are compared by
 * object name, with "(none)" for null.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/FinishMarker.h"
#include "core/StartMarker.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;

namespace {

std::string NameOf(const hop::Component* c) { return c ? c->GetGameObject()->Name() : "(none)"; }

// The listed markers give what a search of the whole scene gives, in the cases where the two could part.
TEST(MarkerTest, FindsTheMarkerTheScenesOwnSearchFinds) {
    struct Case {
        const char* what;
        std::function<void(hop::Scene&)> make;
        const char* start;
    };
    auto object = [](hop::Scene& s, const char* name) { return s.CreateObject(name); };
    const Case cases[] = {
        {"no marker", [&](hop::Scene& s) { object(s, "A")->AddComponent<FinishMarker>(); }, "(none)"},
        {"one", [&](hop::Scene& s) { object(s, "A")->AddComponent<StartMarker>(); }, "A"},
        {"two: the scene's order, not the markers' making, decides",
         [&](hop::Scene& s) {
             // B is created first but gets its marker last: a lookup in order of making would
             // answer A, the scene's order answers B.
             hop::GameObject* b = object(s, "B");
             object(s, "A")->AddComponent<StartMarker>();
             b->AddComponent<StartMarker>();
         },
         "B"},
        {"one below an inactive parent, one active",
         [&](hop::Scene& s) {
             hop::GameObject* parent = object(s, "P");
             // Hidden itself stays active and only P is switched off, so the lookup has to take
             // account of the ancestors' state.
             hop::GameObject* hidden = s.CreateObject("Hidden", &parent->GetTransform());
             hidden->AddComponent<StartMarker>();
             parent->SetActive(false);
             object(s, "A")->AddComponent<StartMarker>();
         },
         "A"},
        {"only one, inactive",
         [&](hop::Scene& s) {
             hop::GameObject* a = object(s, "A");
             a->AddComponent<StartMarker>();
             a->SetActive(false);
         },
         "(none)"},
        {"one destroyed this frame, one live",
         [&](hop::Scene& s) {
             // Only the component is destroyed here, so the object Gone is still in the scene
             // ahead of A.
             hop::Destroy(object(s, "Gone")->AddComponent<StartMarker>());
             object(s, "A")->AddComponent<StartMarker>();
         },
         "A"},
        {"the object of one destroyed this frame",
         [&](hop::Scene& s) {
             hop::GameObject* gone = object(s, "Gone");
             gone->AddComponent<StartMarker>();
             object(s, "A")->AddComponent<StartMarker>();
             hop::Destroy(gone);
         },
         "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hoptest::TempDir dir;
        hoptest::LoadEmptyScene(dir);
        hop::Scene& scene = *hop::Engine::ActiveScene();
        c.make(scene);
        EXPECT_EQ(NameOf(StartMarker::FindInScene()), c.start);
        EXPECT_EQ(NameOf(StartMarker::FindInScene()), NameOf(scene.FindFirst<StartMarker>()));
        EXPECT_EQ(NameOf(FinishMarker::FindInScene()), NameOf(scene.FindFirst<FinishMarker>()));
        hoptest::RunFrames(1);  // the destroyed ones are reclaimed
        // The answer must be the same whether a destroyed marker is still pending or already gone.
        EXPECT_EQ(NameOf(StartMarker::FindInScene()), c.start);
        hop::Engine::Reset();
        EXPECT_EQ(StartMarker::FindInScene(), nullptr);
    }
}

}  // namespace
