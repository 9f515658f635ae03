#pragma once
// FieldVisitor: one declaration of a type's settings serves loading, saving and inspection.
//
//   void Fields(FieldVisitor& v) override {
//       v("launchPower", launchPower);     // numbers, bools, strings, Vec2/Vec3/Quat/Color
//       v("shape", shape);                 // enums with EnumNames (EnumNames.h): "Circle" or its number
//       v("target", target);               // Ref<GameObject> or Ref<SomeComponent>: a path such as "../Pin"
//       v("prefab", prefab);               // std::shared_ptr<Template> or another asset: "templates/Ball"
//       v("items", items);                 // std::vector of any of these, or of structs with Fields()
//   }
// A missing field keeps its default; a field of the wrong kind is an error naming the file and place.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

namespace hop {

class GameObject;
class Asset;

template <class T>
concept HasFields = requires(T& t, class FieldVisitor& v) {
    t.Fields(v);
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};
template <class T>
struct IsAssetPtr : std::false_type {};
template <class T>
struct IsAssetPtr<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<Asset, T>> {};

// An object reference field, assigned once the whole tree it points into exists.
struct RefSlot {
    void* ref;
    bool (*assign)(void* ref, GameObject* target);
    GameObject* (*current)(const void* ref);
};

class FieldVisitor {
public:
    enum class Mode { Load, Save, Inspect };
    explicit FieldVisitor(Mode mode) : mode_(mode) {}
    virtual ~FieldVisitor() = default;
    Mode GetMode() const { return mode_; }
    bool Loading() const { return mode_ == Mode::Load; }

    template <class T>
    void operator()(const char* name, T& value) {
        using U = std::remove_cv_t<T>;
        if constexpr (std::is_enum_v<U>) {
            static_assert(HasEnumNames<U>, "declare EnumNames(E) beside the enum, so files can name its values");
            int32_t i = static_cast<int32_t>(value);
            Enum(name, i, EnumNames(value));
            value = static_cast<U>(i);
        } else if constexpr (IsVector<U>::value) {
            size_t n = value.size();
            if (!BeginArray(name, n)) return;
            if (Loading()) value.resize(n);
            for (size_t i = 0; i < n; ++i) {
                BeginElement(i);
                if constexpr (std::is_same_v<typename U::value_type, bool>) {
                    bool b = value[i];
                    (*this)(nullptr, b);
                    value[i] = b;
                } else {
                    (*this)(nullptr, value[i]);
                }
                EndElement();
            }
            EndArray();
        } else if constexpr (IsRef<U>::value) {
            using Target = std::remove_pointer_t<decltype(value.Get())>;
            ObjectRef(name, RefSlot{&value, &AssignRef<Target>, &CurrentRef<Target>});
        } else if constexpr (IsAssetPtr<U>::value) {
            using A = typename U::element_type;
            std::string path = value ? AssetPathOf(value.get()) : std::string();
            if (AssetPath(name, path) && Loading()) value = LoadAssetFor<A>(path, name);
        } else if constexpr (HasFields<U>) {
            if (!BeginStruct(name)) return;
            value.Fields(*this);
            EndStruct();
        } else {
            Value(name, value);
        }
    }

    virtual void Value(const char* name, bool& v) = 0;
    virtual void Value(const char* name, int32_t& v) = 0;
    virtual void Value(const char* name, int64_t& v) = 0;
    virtual void Value(const char* name, float& v) = 0;
    virtual void Value(const char* name, double& v) = 0;
    virtual void Value(const char* name, std::string& v) = 0;
    virtual void Value(const char* name, Vec2& v) = 0;
    virtual void Value(const char* name, Vec3& v) = 0;
    virtual void Value(const char* name, Quat& v) = 0;
    virtual void Value(const char* name, Color& v) = 0;
    // names[i] names the value i. Visitors that keep numbers (the level files' prefabType) leave this as is.
    virtual void Enum(const char* name, int32_t& v, std::span<const char* const> names) {
        (void)names;
        Value(name, v);
    }
    virtual void ObjectRef(const char* name, RefSlot slot) = 0;
    // Reads or writes an asset path; returns true when a path was read.
    virtual bool AssetPath(const char* name, std::string& path) = 0;
    virtual bool BeginStruct(const char* name) = 0;
    virtual void EndStruct() = 0;
    // count: in Save mode the element count, in Load mode set to the count found.
    virtual bool BeginArray(const char* name, size_t& count) = 0;
    virtual void BeginElement(size_t index) = 0;
    virtual void EndElement() = 0;
    virtual void EndArray() = 0;
    // Reports a problem at the current place (loading keeps going only where it can).
    virtual void Fail(const std::string& message) = 0;
    // The same, for the field of that name (a reader names the field's own place).
    virtual void FailAt(const char* name, const std::string& message) { Fail(message); }

private:
    template <class Target>
    static bool AssignRef(void* ref, GameObject* target);
    template <class Target>
    static GameObject* CurrentRef(const void* ref);
    static std::string AssetPathOf(const Asset* a);
    template <class A>
    std::shared_ptr<A> LoadAssetFor(const std::string& path, const char* name);
    Mode mode_;
};

}  // namespace hop

#include "platform/engine/GameObject.h"
#include "platform/engine/Resources.h"

namespace hop {

template <class Target>
bool FieldVisitor::AssignRef(void* ref, GameObject* target) {
    auto* r = static_cast<Ref<Target>*>(ref);
    if constexpr (std::is_same_v<Target, GameObject>) {
        *r = target;
        return target != nullptr;
    } else {
        Target* c = target ? target->GetComponent<Target>() : nullptr;
        *r = c;
        return c != nullptr;
    }
}

template <class Target>
GameObject* FieldVisitor::CurrentRef(const void* ref) {
    auto* r = static_cast<const Ref<Target>*>(ref);
    Target* t = r->Get();
    if (!t) return nullptr;
    if constexpr (std::is_same_v<Target, GameObject>) return t;
    else return t->GetGameObject();
}

template <class A>
std::shared_ptr<A> FieldVisitor::LoadAssetFor(const std::string& path, const char* name) {
    if (path.empty()) return nullptr;
    std::shared_ptr<A> a = Resources::Load<A>(path);
    if (!a)
        FailAt(name, "asset \"" + path + "\" not found or unreadable" +
                         (Resources::LastError().empty() ? "" : ": " + Resources::LastError()));
    return a;
}

}  // namespace hop
