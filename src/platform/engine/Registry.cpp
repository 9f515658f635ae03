#include "platform/engine/Registry.h"

#include <algorithm>

namespace hop {

namespace {
std::vector<ComponentType>& Types() {
    static std::vector<ComponentType> types;
    return types;
}
// The types' indices by name, for Find: made at the first look-up after a type was added.
std::vector<size_t>& ByName() {
    static std::vector<size_t> byName;
    return byName;
}
}  // namespace

void ComponentRegistry::Add(ComponentType type) {
    ByName().clear();
    auto& types = Types();
    for (auto& t : types)
        if (t.name == type.name) {
            t = std::move(type);
            return;
        }
    types.push_back(std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    const auto& types = Types();
    auto& byName = ByName();
    if (byName.size() != types.size()) {
        byName.resize(types.size());
        for (size_t i = 0; i < types.size(); ++i) byName[i] = i;
        std::sort(byName.begin(), byName.end(), [&](size_t a, size_t b) { return types[a].name < types[b].name; });
    }
    auto it = std::lower_bound(byName.begin(), byName.end(), name,
                               [&](size_t i, std::string_view n) { return std::string_view(types[i].name) < n; });
    return it != byName.end() && types[*it].name == name ? &types[*it] : nullptr;
}

const std::vector<ComponentType>& ComponentRegistry::All() { return Types(); }

}  // namespace hop
