#pragma once
// GameObject: a named, activatable node of the scene with a transform and components.
// Objects are owned by their scene; components by their object. Remove with Destroy().

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"

namespace hop {

class Scene;

class GameObject final : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    Scene* GetScene() const { return scene_; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Layer index 0..31 (names in the project's layer table).
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (c->Alive())
                if (T* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // Adds a component now: created and enabled at once when the object is active.
    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        AttachComponent(std::move(c), HooksOf<T>(), true);
        return raw;
    }
    Component* AddComponentByName(std::string_view typeName);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    // Path from the scene root, for messages ("Level/Trampoline_2/Rope").
    std::string Path() const;

private:
    friend class Scene;
    friend class Component;
    friend class TemplateInstancer;
    friend class Transform;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);
    void AttachComponent(std::unique_ptr<Component> c, uint8_t hooks, bool notify);
    void ActivateComponents();    // created/enabled for a newly active subtree
    void DeactivateComponents();  // disabled for a newly inactive subtree
    void PropagateActive(bool becameActive);

    std::string name_;
    std::string tag_;
    Transform transform_;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    int layer_ = 0;
};

// Removes an object (with its children) or a component now: handles read as absent at once; hooks
// OnDisabled and OnDestroyed run; memory is reclaimed at the end of the frame.
void Destroy(GameObject* object);
void Destroy(Component* component);

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* c : transform_.Children()) {
        GameObject* g = c->GetGameObject();
        if (!g->Alive()) continue;
        if (!includeInactive && !g->ActiveSelf()) continue;
        if (T* t = g->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components_)
        if (c->Alive())
            if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
    for (Transform* c : transform_.Children()) {
        GameObject* g = c->GetGameObject();
        if (!g->Alive()) continue;
        if (!includeInactive && !g->ActiveSelf()) continue;
        g->GetComponentsInChildren<T>(out, includeInactive);
    }
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (T* c = t->GetGameObject()->GetComponent<T>()) return c;
    return nullptr;
}

// Asked in every step's loops (colliders, bodies, ropes): here, where the compiler can inline it.
inline Transform& Component::GetTransform() const { return gameObject_->GetTransform(); }

}  // namespace hop
