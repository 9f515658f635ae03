#pragma once
// Templates: trees of objects as JSON assets, instantiated into the active scene.
//
// An object node:
//   { "name": "Trampoline", "active": true, "layer": "Default", "tag": "",
//     "position": [0, 0, 0], "rotation": [0, 0, 30] (Euler degrees, or a z angle), "scale": [1, 1, 1],
//     "components": [ { "type": "Spring", "enabled": true, "power": 12, "pin": "../Pin" } ],
//     "children": [ ...nodes... ] }
// A node with "template": "templates/Coin" is an instance of that template: its own name, placement,
// active flag, children and component settings (by type: change the template's component, or add one)
// apply on top. A scene file is { "objects": [ ...nodes... ] }; paths starting with "/" name scene roots.
// Object references are paths relative to the object holding the component ("../Pin", "Rope", ".").

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/DataRead.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"

namespace hop {

class GameObject;
class Transform;
class Scene;
struct JsonTree;  // engine/Json.h

class Template final : public Asset {
public:
    Template();
    ~Template() override;
    bool LoadFile(const std::string& file, std::string& error) override;
    // The parsed file, for the platform's own readers (engine/Json.h).
    const JsonTree& Tree() const { return *tree_; }
    const std::string& File() const { return file_; }

private:
    std::unique_ptr<JsonTree> tree_;
    std::string file_;
};

// Whether the template's root object carries a component of this type (its base templates' included).
bool RootHasComponent(const Template& t, std::string_view type);

// Reads into fields the settings the template's root object gives a component of this type, its base
// templates' first, so that an instance's own settings apply on top as instantiating would. False when
// none were read. Settings of the wrong kind are logged ("TYPE settings not read: FILE: place: what").
bool ReadRootComponent(const Template& t, std::string_view type, const FieldsFunction& fields);
template <HasFields T>
bool ReadRootComponent(const Template& t, std::string_view type, T& into) {
    return ReadRootComponent(t, type, [&](FieldVisitor& v) { into.Fields(v); });
}

// Creates the template's objects under parent (keeping the template's local placement). Returns null,
// after logging an error naming the file and place, when the data is broken.
GameObject* Instantiate(const Template& t, Transform* parent = nullptr);
GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
inline GameObject* Instantiate(const std::shared_ptr<Template>& t, Transform* parent = nullptr) {
    return t ? Instantiate(*t, parent) : nullptr;
}
inline GameObject* Instantiate(const std::shared_ptr<Template>& t, Vec3 position, Quat rotation,
                               Transform* parent = nullptr) {
    return t ? Instantiate(*t, position, rotation, parent) : nullptr;
}

// Copies a live object and its children (components with their settings; references into the copied
// tree point into the copy, others stay) under parent, keeping the original's local placement; at the
// scene root (no parent) the copy takes the original's world placement.
GameObject* Instantiate(GameObject* original, Transform* parent = nullptr);

// Builds a scene file's objects into scene; false (with error "file: place: what") when broken.
bool BuildScene(Scene& scene, const Template& sceneFile, std::string& error);

// Layer names: index by name, "Default" is 0. Set from the project's layer table.
class Layers {
public:
    static void Set(const std::vector<std::string>& names);
    static int NameToLayer(std::string_view name);
    static std::string LayerToName(int layer);
    static uint32_t Mask(std::initializer_list<std::string_view> names);
};

}  // namespace hop
