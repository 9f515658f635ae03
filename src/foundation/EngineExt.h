#pragma once
// Helpers on engine objects: log prefixes, rotation and layer-mask maths, colours, components.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/ui/RectTransform.h"

namespace Utility {

// The declared values of an enumeration, for RandomEnumValue. Specialise per enum:
//   template <> struct EnumValues<Fruit> { static constexpr std::array values{Fruit::Apple, Fruit::Pear}; };
template <class T>
struct EnumValues;

class EngineExt {
public:
    // "TypeName:: (ObjectName) ": the prefix of log lines written by a component.
    static std::string ComponentName(const hop::Component& component);
    // ComponentName appended to out: with out's room kept, no allocation.
    static void AppendComponentName(std::string& out, const hop::Component& component);
    // The same for a data asset: its type name and its asset path's last part.
    static std::string DataAssetName(const hop::Asset& asset);
    static void ComponentNotAssigned(const hop::Component& component);

    // Clamps the rotation about x of q to [minX, maxX] degrees; q is scaled so that w = 1 and is not
    // renormalised.
    static hop::Quat ClampXAxis(hop::Quat q, float minX, float maxX);
    // Whether layer (mod 32) is in mask.
    static bool Contains(uint32_t mask, int32_t layer);
    // Index of the highest set bit (read through a float, as masks near 2^k round up); empty gives INT32_MIN.
    static int32_t MaskToLayer(uint32_t mask);
    // "RRGGBB" (blanks around a pair allowed, no "#"); nullopt when a pair is not hexadecimal.
    static std::optional<hop::Color> HexToColor(std::string_view hex);
    static hop::Color MoveTowards(hop::Color current, hop::Color desired, float speed);

    template <class T>
    static T RandomEnumValue() {
        constexpr auto& values = EnumValues<T>::values;
        return values[static_cast<size_t>(hop::Random::Range(0, static_cast<int>(values.size())))];
    }

    static bool IsActive(const hop::Component* component);
    static bool IsActive(const hop::GameObject* sceneObject);

    // First T on the component's object or its ancestors; inactive objects only with includeInActive.
    template <class T>
    static T* GetComponentInParent(const hop::Component& component, bool includeInActive) {
        for (const hop::Transform* t = &component.GetTransform(); t; t = t->Parent()) {
            const hop::GameObject* o = t->GetGameObject();
            if (!includeInActive && !o->ActiveInHierarchy()) continue;
            if (T* c = o->GetComponent<T>()) return c;
        }
        return nullptr;
    }
    template <class T>
    static T* AddComponent(hop::Transform& transform) {
        return transform.GetGameObject()->AddComponent<T>();
    }
    template <class T>
    static T* GetAddComponent(hop::GameObject& sceneObject) {
        if (T* c = sceneObject.GetComponent<T>()) return c;
        return sceneObject.AddComponent<T>();
    }
    template <class T>
    static T* GetAddComponent(const hop::Component& component) {
        return GetAddComponent<T>(*component.GetGameObject());
    }
    // Stops routine on host when the handle is set.
    static void Stop(hop::RoutineHandle& routine, hop::Component* host);

    // name + "_" + a random version-4 GUID, lower-case and hyphenated.
    static std::string GenerateUniqueId(const hop::GameObject& obj);
    static std::string GenerateUniqueId(const hop::Component& obj);
    // name + "_" + (the object's slot id + a random non-negative int), with 32-bit wrap-around.
    static std::string GenerateUniqueIdByName(const hop::GameObject& obj);
    static std::string GenerateUniqueIdByName(const hop::Component& obj);

    // Corner offsets of a UI rectangle from its anchors, in reference pixels: lower-left (min) and
    // upper-right (max). Setting one moves that corner only.
    static hop::Vec2 OffsetMin(const hop::RectTransform& rect);
    static hop::Vec2 OffsetMax(const hop::RectTransform& rect);
    static void SetOffsetMin(hop::RectTransform& rect, hop::Vec2 value);
    static void SetOffsetMax(hop::RectTransform& rect, hop::Vec2 value);
    // Insets from the anchors: the left and bottom edges move by +left / +bottom, the right and top
    // edges by -right / -top.
    static void SetLeft(hop::RectTransform& rect, float left);
    static void SetRight(hop::RectTransform& rect, float right);
    static void SetTop(hop::RectTransform& rect, float top);
    static void SetBottom(hop::RectTransform& rect, float bottom);
};

}  // namespace Utility
