/*
 * Maps type names to factories: the macro defines a static Registrar whose constructor passes Add
 * the name, a function making a T, and T's hooks.
 */
#pragma once
// Component types by name, for data files. Register each type once in its .cpp:
//   HOP_REGISTER_COMPONENT(Spring);

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"

namespace hop {

struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*create)();
    uint8_t hooks;
};

class ComponentRegistry {
public:
    static void Add(ComponentType type);
    // Null for an unknown name. The pointer goes into the vector, so a later Add can invalidate
    // it.
    static const ComponentType* Find(std::string_view name);
    static const std::vector<ComponentType>& All();

    template <class T>
    struct Registrar {
        explicit Registrar(const char* name) {
            Add({name, []() -> std::unique_ptr<Component> { return std::make_unique<T>(); }, HooksOf<T>()});
        }
    };
};

}  // namespace hop

#define HOP_REGISTER_CAT2(a, b) a##b
// The extra step expands __LINE__ before ## pastes it.
#define HOP_REGISTER_CAT(a, b) HOP_REGISTER_CAT2(a, b)
#define HOP_REGISTER_COMPONENT(T) \
    static const ::hop::ComponentRegistry::Registrar<T> HOP_REGISTER_CAT(hop_registrar_, __LINE__) { T::kTypeName }
