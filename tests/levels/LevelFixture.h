/*
 * Writes the JSON content, starts the world and records what the builder announces. The order
 * matters: WriteWorld and WriteLevel fill the folder, StartWorld points the engine at it, and
 * MakeBuilder then makes a clone of the builder template. The caller runs Init itself, which
 * leaves room to create a Heard first.
 */
#pragma once
// A small world of item templates, backgrounds and a builder in a temporary assets folder.

#include <string>
#include <vector>

#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "levels/Backgrounds.h"
#include "levels/ConfigBuilderManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"
#include "support/TestSupport.h"

namespace leveltest {

using Root::Scripts::Hub;
using Root::Scripts::PlayerProfile;
using Root::Scripts::Levels::Backgrounds;
using Root::Scripts::Levels::ConfigBuilderManager;

// Every raise of the lists the builder talks through, in order.
struct Heard {
    std::vector<int32_t> loaded;
    std::vector<std::string> sets;  // ids ("" for an absent background)
    int randoms = 0;

    // The callbacks are static functions and find their recorder through this one pointer. So only
    // one Heard may be alive at a time: a second would take over the events, and its end would
    // leave the pointer null for the first.
    static Heard*& Current() {
        static Heard* h = nullptr;
        return h;
    }
    Heard() {
        // Set before subscribing, since the callbacks use the pointer without a null check.
        Current() = this;
        Hub::LevelLoaded.Subscribe(&OnLoaded);
        Backgrounds::Set.Subscribe(&OnSet);
        Backgrounds::SetRandom.Subscribe(&OnRandom);
    }
    ~Heard() {
        Hub::LevelLoaded.Unsubscribe(&OnLoaded);
        Backgrounds::Set.Unsubscribe(&OnSet);
        Backgrounds::SetRandom.Unsubscribe(&OnRandom);
        // Cleared last, when no callback that would follow the pointer is subscribed any more.
        Current() = nullptr;
    }
    static void OnLoaded(void*, int32_t n) { Current()->loaded.push_back(n); }
    static void OnSet(void*, const Root::Scripts::Levels::BackgroundData* d) {
        Current()->sets.push_back(d ? d->id : "");
    }
    static void OnRandom(void*) { ++Current()->randoms; }
};

// customList is pasted into the builder template as raw JSON, so it must be a complete array such
// as "[4, 5]".
inline void WriteWorld(const hoptest::TempDir& dir, const std::string& customList = "[]") {
    dir.Write("templates/items/Coin.json",
              R"({"name": "Coin", "components": [{"type": "Item", "uniqueId": "Coin", "prefabType": 2}]})");
    dir.Write("templates/items/Tramp.json",
              R"({"name": "Tramp", "components": [{"type": "Item", "uniqueId": "Tramp", "prefabType": 1}]})");
    // These values differ from the ones the level tests give a Spinner, so a test can tell a
    // level's setting from the template's default.
    dir.Write("templates/items/Spinner.json", R"({"name": "Spinner", "components": [
        {"type": "Item", "uniqueId": "Spinner", "prefabType": 2},
        {"type": "Rotator", "tr": ".", "angle": [0, 0, 45], "duration": 3},
        {"type": "Mover", "tr": ".", "targetPos": [1, 1], "duration": 3},
        {"type": "Shaker", "tr": ".", "vector3": [0.1, 0.1, 0], "duration": 0.3, "vibration": 4, "elasticity": 0.2}]})");
    dir.Write("templates/items/Start.json", R"({"name": "Start", "components": [
        {"type": "Item", "uniqueId": "Start", "prefabType": 1}], "children": [{"name": "Marker", "components": [{"type": "StartMarker"}]}]})");
    dir.Write("templates/items/Goal.json", R"({"name": "Goal", "components": [
        {"type": "Item", "uniqueId": "Goal", "prefabType": 2}, {"type": "Finish"}]})");
    dir.Write("backgrounds/Red.json", R"({"id": "Red", "color": [1, 0, 0, 1]})");
    dir.Write("backgrounds/Blue.json", R"({"id": "Blue", "color": [0, 0, 1, 1]})");
    // Each itemList path is a file written above without its .json ending. The four group names
    // must match the children listed at the end, as Group looks those up by name.
    dir.Write("templates/Builder.json", R"({"name": "LevelBuilder",
        "components": [{"type": "ConfigBuilderManager",
            "itemList": ["templates/items/Coin", "templates/items/Tramp", "templates/items/Spinner",
                         "templates/items/Start", "templates/items/Goal"],
            "defaultParent": "Default", "trampolines": "Trampolines",
            "interactiveElements": "InteractiveElements", "platforms": "Platforms",
            "customLevelList": )" + customList +
                                            R"(}],
        "children": [{"name": "Default"}, {"name": "Trampolines"}, {"name": "InteractiveElements"},
                     {"name": "Platforms"}]})");
}

// A level file whose items are given as JSON text.
inline void WriteLevel(const hoptest::TempDir& dir, int n, const std::string& items,
                       const std::string& background = "backgrounds/Red") {
    // The number goes into both the file name and the Id: 2 gives Levels/Level_2.json with Id
    // "L2". Empty items text gives a valid level with an empty list.
    dir.Write("Levels/Level_" + std::to_string(n) + ".json",
              R"({"Id": "L)" + std::to_string(n) + R"(", "backgroundData": ")" + background +
                  R"(", "IdealNumberShoots": 2, "ItemDataList": [)" + items + "]}");
}

inline void StartWorld(const hoptest::TempDir& dir) {
    hoptest::LoadEmptyScene(dir);
    // The id is static and would otherwise carry over from the world before, so a new world could
    // start with a background already marked as current.
    Backgrounds::CurrBackgroundId.clear();
}

// The builder, created but not yet initialised.
inline ConfigBuilderManager* MakeBuilder() {
    // The template is found only after WriteWorld and StartWorld have run for the same folder.
    auto t = hop::Resources::Load<hop::Template>("templates/Builder");
    hop::GameObject* g = hop::Instantiate(t);
    return g ? g->GetComponent<ConfigBuilderManager>() : nullptr;
}

// Looks among the builder's own children, so the result can be compared by pointer with an item's
// parent.
inline hop::Transform* Group(ConfigBuilderManager* b, const char* name) { return b->GetTransform().Find(name); }

}  // namespace leveltest
