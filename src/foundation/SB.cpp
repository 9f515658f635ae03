#include "foundation/SB.h"

#include <charconv>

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
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    _sb.append(buf, res.ptr);
}

std::string SB::ToStringClear() {
    std::string text = _sb;
    _sb.clear();
    return text;
}

}  // namespace Utility
