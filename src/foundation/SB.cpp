#include "foundation/SB.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace Utility {

void SB::AppendNew(std::string_view text) {
    _sb.clear();
    _sb += text;
}

void SB::AppendNew(float value) {
    _sb.clear();
    Append(value);
}

// Shortest text that reads back as the same float, with a '.' whatever the locale.
void SB::Append(float value) {
    char buf[32];
#if defined(__EMSCRIPTEN__)
    // The browser build's libc++ has no floating-point to_chars: the fewest digits that read back.
    int n = 0;
    for (int digits = 1; digits <= 9; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    _sb.append(buf, static_cast<size_t>(n));
#else
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    _sb.append(buf, res.ptr);
#endif
}

std::string SB::ToStringClear() {
    std::string text = _sb;
    _sb.clear();
    return text;
}

}  // namespace Utility
