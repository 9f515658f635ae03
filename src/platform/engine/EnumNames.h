#pragma once
// Names of an enum's values, for data files: an enum kept in them declares its names, in value order
// from 0, beside it (found by argument-dependent lookup):
//   constexpr const char* kShapeKindNames[] = {"Circle", "Ellipse", "Box"};
//   static_assert(NamesEveryValue(kShapeKindNames, ShapeKind::Box));
//   constexpr std::span<const char* const> EnumNames(ShapeKind) { return kShapeKindNames; }
// Files give the name (exact) or the number; writers write the name.

#include <cstddef>
#include <span>
#include <type_traits>

namespace hop {

template <class T>
concept HasEnumNames = std::is_enum_v<T> && requires(T e) {
    { EnumNames(e) } -> std::convertible_to<std::span<const char* const>>;
};

// True when the list has a name for every value from 0 to last.
template <class E, size_t N>
constexpr bool NamesEveryValue(const char* const (&)[N], E last) {
    return N == static_cast<size_t>(last) + 1;
}

}  // namespace hop
