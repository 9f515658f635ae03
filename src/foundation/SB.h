#pragma once
// One shared text builder, reused by every caller instead of building new strings.

#include <string>
#include <string_view>

namespace Utility {

class SB {
public:
    static std::string& StringBuilder() { return _sb; }
    static void AppendNew(std::string_view text);
    static void AppendNew(float value);
    static void Append(std::string_view text) { _sb += text; }
    static void Append(float value);
    static void Append(char c) { _sb += c; }
    // The text, then clears the builder.
    static std::string ToStringClear();
    static void Clear() { _sb.clear(); }
    static std::string GetString() { return _sb; }

private:
    static inline std::string _sb;
};

}  // namespace Utility
