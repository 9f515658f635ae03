#pragma once
// Scene: owns the loaded objects and runs their component hooks in the engine's order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/GameObject.h"

namespace hop {

class Scene {
public:
    explicit Scene(std::string path = "");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& Path() const { return path_; }

    // A new empty, active object (under parent when given). No component hooks run for it yet.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);

    // The first live object, in creation order, with a component T (active objects only unless asked).
    template <class T>
    T* FindFirst(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (!o->Alive()) continue;
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    void FindAll(std::vector<T*>& out, bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (!o->Alive()) continue;
            if (!includeInactive && !o->ActiveInHierarchy()) continue;
            for (const auto& c : o->Components())
                if (c->Alive())
                    if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
        }
    }
    // Root object by name, or a path below it ("Canvas/Lobby").
    GameObject* Find(std::string_view path) const;
    void Roots(std::vector<GameObject*>& out) const;
    size_t ObjectCount() const;

    // Engine loop.
    void RunFirstFrames();
    void RunPhysicsStep();
    void RunFrame();
    void RunLateFrame();
    void SendFocus(bool hasFocus);
    void SendPause(bool paused);
    void Reclaim();
    void DestroyAll();

private:
    friend class GameObject;
    friend class Component;
    friend void Destroy(GameObject*);
    friend void Destroy(Component*);
    enum List { kFrame = 0, kLate = 1, kPhysics = 2 };

    // A hook list holds its components in the order of their place (seq); one removed during a walk
    // leaves a hole (null, its place kept) until the walk ends.
    struct Listed {
        Component* c;
        uint64_t seq;
    };
    // A walk of a list in progress: the entry being visited, the end of those there when it began and the
    // last place given out by then, and the walk of the same list it runs inside, if any.
    struct Walk {
        size_t at = 0;
        size_t end = 0;
        uint64_t lastSeq = 0;
        Walk* outer = nullptr;
    };

    void SetRunning(Component* c, bool running);
    void AddToLists(Component* c);
    void RemoveFromLists(Component* c);
    static std::vector<Listed>::iterator PlaceOf(std::vector<Listed>& list, uint64_t seq);
    void Unlist(Component* c, int which);
    void Relist(Component* c, int which);
    void Sleep(Component* c, uint8_t hook);
    void Wake(Component* c, uint8_t hook);
    template <class Fn>
    void RunList(List which, const char* hook, Fn fn);
    void MarkDirty(GameObject* o) { dirty_.push_back(o); }

    std::string path_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Listed> lists_[3];
    bool listHoles_[3] = {false, false, false};
    Walk* walks_[3] = {nullptr, nullptr, nullptr};
    uint64_t lastSeq_ = 0;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> startBatch_;
    std::vector<GameObject*> dirty_;
    bool deadObjects_ = false;
};

}  // namespace hop
