#pragma once
// Base of the markers a level's build places (its start, its finish). Every marker of a kind is listed
// from its making to its end, so the ball finds the scene's marker without walking every object and
// component of the scene on each level load.

#include <algorithm>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace Root::Scripts {

template <class T>
class Marker : public hop::Component {
public:
    Marker() { All().push_back(this); }
    ~Marker() override {
        auto& all = All();
        all.erase(std::find(all.begin(), all.end(), this));
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    // The marker Scene::FindFirst<T>() finds in the active scene: when one marker of the kind is live
    // on a live, active object of that scene it is the one; with several the scene's order decides.
    static T* FindInScene() {
        hop::Scene* scene = hop::Engine::ActiveScene();
        if (!scene) return nullptr;
        Marker* found = nullptr;
        for (Marker* m : All()) {
            const hop::GameObject* g = m->GetGameObject();
            if (!m->Alive() || !g || !g->Alive() || g->GetScene() != scene || !g->ActiveInHierarchy()) continue;
            if (found) return scene->FindFirst<T>();
            found = m;
        }
        return static_cast<T*>(found);
    }

private:
    static std::vector<Marker*>& All() {
        static std::vector<Marker*> all;
        return all;
    }
};

}  // namespace Root::Scripts
