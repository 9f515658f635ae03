#include "platform/engine/Registry.h"

#include <algorithm>

namespace hop {

namespace {
std::vector<ComponentType>& Types() {
    static std::vector<ComponentType> types;
    return types;
}
}  // namespace

void ComponentRegistry::Add(ComponentType type) {
    auto& types = Types();
    for (auto& t : types)
        if (t.name == type.name) {
            t = std::move(type);
            return;
        }
    types.push_back(std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    for (const auto& t : Types())
        if (t.name == name) return &t;
    return nullptr;
}

const std::vector<ComponentType>& ComponentRegistry::All() { return Types(); }

}  // namespace hop
