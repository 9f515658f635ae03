/*
 * Converts between UTF-8 and wide text, and measures UTF-16 length, one code point at a time. Next
 * does the decoding and validation for Utf16Length and ToWide, which loop until the index it
 * advances reaches the end; Append does the encoding for FromWide.
 */
#include "foundation/Utf8.h"

#include "platform/engine/Utf8.h"

namespace Utility::Utf8 {

char32_t Next(std::string_view s, size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t extra;
    char32_t cp;
    if (b0 < 0x80) {
        ++i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return kInvalid;
    }
    // The bytes left include the lead, so a three-byte sequence with two left is cut short: 2 <=
    // 2. Needs i < s.size().
    if (s.size() - i <= extra) {
        ++i;
        return kInvalid;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            // Stepping one byte lets the byte that broke the sequence be read again as a lead.
            ++i;
            return kInvalid;
        }
        // E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Also rejects overlong forms: C0 80 decodes to 0, below the two-byte minimum 0x80.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kInvalid;
    }
    i += extra + 1;
    return cp;
}

void Append(std::string& out, char32_t cp) { hop::AppendUtf8(out, static_cast<uint32_t>(cp)); }

size_t Utf16Length(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        const char32_t cp = Next(s, i);
        // kInvalid is itself above 0x10000, so it has to be excluded explicitly.
        n += cp != kInvalid && cp >= 0x10000 ? 2 : 1;
    }
    return n;
}

std::wstring ToWide(std::string_view s) {
    static_assert(sizeof(wchar_t) == 4, "wide text holds one code point per unit");
    std::wstring out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const char32_t cp = Next(s, i);
        out += static_cast<wchar_t>(cp == kInvalid ? 0xFFFD : cp);
    }
    return out;
}

std::string FromWide(std::wstring_view s) {
    std::string out;
    out.reserve(s.size());
    for (wchar_t c : s) Append(out, static_cast<char32_t>(c));
    return out;
}

}  // namespace Utility::Utf8
