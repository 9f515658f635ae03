#pragma once
// Base of scene components looked up once and cached: class Shop : public Utility::Singleton<Shop>.
// The cache is a weak handle, so a removed instance reads as absent and is looked up again.

#include <mutex>

#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"

namespace Utility {

template <class T>
class Singleton : public hop::Component {
public:
    // The first active T of the loaded scene, cached; null when there is none (nothing is cached then).
    static T* Instance() {
        std::lock_guard<std::mutex> guard(_lock);
        if (!_instance) {
            hop::Scene* scene = hop::Engine::ActiveScene();
            _instance = scene ? scene->template FindFirst<T>() : nullptr;
        }
        return _instance.Get();
    }
    static T* InstanceNoVerbose() { return Instance(); }
    // Whether a live instance is cached; never looks up.
    static bool ObjectExists() { return static_cast<bool>(_instance); }

private:
    static inline hop::Ref<T> _instance;
    static inline std::mutex _lock;
};

}  // namespace Utility
