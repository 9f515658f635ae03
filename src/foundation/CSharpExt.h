#pragma once
// Text and list helpers. Texts are UTF-8; letters and case are judged per code point.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "foundation/CRandom.h"
#include "platform/engine/Object.h"

namespace Utility {

enum class RegexOptions : unsigned { None = 0, IgnoreCase = 1, Multiline = 2 };
constexpr RegexOptions operator|(RegexOptions a, RegexOptions b) {
    return static_cast<RegexOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasFlag(RegexOptions set, RegexOptions flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

namespace detail {
template <class T>
bool IsNullRef(const T& v) {
    if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
        return v == nullptr;
    } else if constexpr (requires { v.RawUnchecked(); }) {
        return v.RawUnchecked() == nullptr;  // a removed object is not a null reference
    } else if constexpr (requires {
                             v.get();
                             v == nullptr;
                         }) {
        return v == nullptr;
    } else {
        return false;
    }
}
// Identity for engine handles, the type's own equality otherwise.
template <class T>
bool SameEntry(const T& a, const T& b) {
    if constexpr (requires { a.RawUnchecked(); }) {
        return a.RawUnchecked() == b.RawUnchecked() && a.GenUnchecked() == b.GenUnchecked();
    } else {
        return a == b;
    }
}
}  // namespace detail

class CSharpExt {
public:
    // s with its first code point lower-cased when that is an upper-case letter, else s unchanged.
    static std::string ToLowerFirstChar(const std::string& s);
    static std::string ToUpperFirstChar(const std::string& s);
    static double NextDouble(CRandom& random, double minValue, double maxValue) {
        return (maxValue - minValue) * random.NextDouble() + minValue;
    }
    // Every code point is a letter; "" gives true.
    static bool IsAllLetters(std::string_view s);
    static bool NullEmpty(const char* s) { return s == nullptr || *s == '\0'; }
    static bool NullEmpty(const std::string& s) { return s.empty(); }

    // The "/"-separated parts of path from the first part equal to startAfterPart (or the one after it,
    // with exclude) up to, not including, the last part; nullopt when no part matches.
    static std::optional<std::string> GetRightPartOfPath(std::string_view path, std::string_view startAfterPart,
                                                         bool exclude = false);
    // Replaces the whole-word matches of the pattern wordToFind (inserted as written) that do not lie
    // inside a <sprite>...</sprite> rich-text tag. replacement may use $1, $& ... A word that is not a
    // valid pattern throws std::regex_error.
    static std::string ReplaceWholeWord(const std::string& text, const std::string& wordToFind,
                                        const std::string& replacement, RegexOptions regexOptions = RegexOptions::None);

    // Each distinct entry once, in order of first occurrence; null entries dropped, or kept once.
    template <class T>
    static void RemoveDuplicates(std::vector<T>& list, bool removeNullRefs = true) {
        std::vector<T> out;
        out.reserve(list.size());
        bool nullKept = false;
        for (T& v : list) {
            if (detail::IsNullRef(v)) {
                if (!removeNullRefs && !nullKept) {
                    nullKept = true;
                    out.push_back(std::move(v));
                }
                continue;
            }
            bool seen = std::any_of(out.begin(), out.end(),
                                    [&](const T& o) { return !detail::IsNullRef(o) && detail::SameEntry(o, v); });
            if (!seen) out.push_back(std::move(v));
        }
        list = std::move(out);
    }
    // Removes every null entry; true when any was removed.
    template <class T>
    static bool RemoveNullEntries(std::vector<T>& list) {
        return std::erase_if(list, [](const T& v) { return detail::IsNullRef(v); }) > 0;
    }
    // Toward zero, at digits decimal places, computed in double.
    static float Truncate(float value, int digits);
};

}  // namespace Utility
