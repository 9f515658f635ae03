#include "platform/engine/Registry.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace hop {

namespace {
std::vector<ComponentType>& Types() {
    static std::vector<ComponentType> types;
    return types;
}
// The types by name, for Find: an open-addressed table of index + 1 (0: empty), a power of two at
// most half full, made at the first look-up after a type was added.
std::vector<uint32_t>& ByName() {
    static std::vector<uint32_t> byName;
    return byName;
}

size_t HashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }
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
    if (byName.empty() && !types.empty()) {
        size_t size = 16;
        while (size < types.size() * 2) size *= 2;
        byName.assign(size, 0);
        for (size_t i = 0; i < types.size(); ++i) {
            size_t at = HashOf(types[i].name) & (size - 1);
            while (byName[at] != 0) at = (at + 1) & (size - 1);
            byName[at] = static_cast<uint32_t>(i + 1);
        }
    }
    if (byName.empty()) return nullptr;
    const size_t mask = byName.size() - 1;
    for (size_t at = HashOf(name) & mask; byName[at] != 0; at = (at + 1) & mask)
        if (const ComponentType& t = types[byName[at] - 1]; t.name == name) return &t;
    return nullptr;
}

const std::vector<ComponentType>& ComponentRegistry::All() { return Types(); }

}  // namespace hop
