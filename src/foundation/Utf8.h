#pragma once
// UTF-8 decoding and encoding by code point, for the text helpers.

#include <cstddef>
#include <string>
#include <string_view>

namespace Utility::Utf8 {

inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes the code point at s[i], advancing i; malformed input gives kInvalid and advances one byte.
char32_t Next(std::string_view s, size_t& i);
void Append(std::string& out, char32_t cp);
// UTF-16 code units of the text (malformed bytes count one each).
size_t Utf16Length(std::string_view s);
std::wstring ToWide(std::string_view s);
std::string FromWide(std::wstring_view s);

}  // namespace Utility::Utf8
