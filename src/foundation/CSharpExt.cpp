#include "foundation/CSharpExt.h"

#include <cmath>
#include <locale>
#include <regex>

#include "foundation/Utf8.h"

namespace Utility {

namespace {

// Unicode letter classes and case mappings come from the C.UTF-8 locale, whatever the global one is.
const std::locale& TextLocale() {
    static const std::locale loc = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::exception&) {
            return std::locale::classic();
        }
    }();
    return loc;
}

const std::ctype<wchar_t>& Ctype() { return std::use_facet<std::ctype<wchar_t>>(TextLocale()); }

std::string ChangeFirst(const std::string& s, std::ctype_base::mask from, bool toUpper) {
    if (s.empty()) return s;
    size_t i = 0;
    const char32_t cp = Utf8::Next(s, i);
    if (cp == Utf8::kInvalid) return s;
    const auto& ct = Ctype();
    const auto wc = static_cast<wchar_t>(cp);
    if (!ct.is(from, wc)) return s;
    const wchar_t changed = toUpper ? ct.toupper(wc) : ct.tolower(wc);
    std::string out;
    out.reserve(s.size() + 2);
    Utf8::Append(out, static_cast<char32_t>(changed));
    out.append(s, i, std::string::npos);
    return out;
}

// Whether position p of text lies just after "<sprite>" followed by no '<' (the tag is still open).
bool InsideOpenSprite(const std::wstring& text, size_t p, bool icase) {
    const size_t lt = p == 0 ? std::wstring::npos : text.rfind(L'<', p - 1);
    if (lt == std::wstring::npos || p - lt < 8) return false;
    static const std::wstring kTag = L"<sprite>";
    const auto& ct = Ctype();
    for (size_t k = 0; k < kTag.size(); ++k) {
        wchar_t c = text[lt + k];
        if (icase) c = ct.tolower(c);
        if (c != kTag[k]) return false;
    }
    return true;
}

}  // namespace

std::string CSharpExt::ToLowerFirstChar(const std::string& s) { return ChangeFirst(s, std::ctype_base::upper, false); }
std::string CSharpExt::ToUpperFirstChar(const std::string& s) { return ChangeFirst(s, std::ctype_base::lower, true); }

bool CSharpExt::IsAllLetters(std::string_view s) {
    const auto& ct = Ctype();
    for (size_t i = 0; i < s.size();) {
        const char32_t cp = Utf8::Next(s, i);
        if (cp == Utf8::kInvalid || !ct.is(std::ctype_base::alpha, static_cast<wchar_t>(cp))) return false;
    }
    return true;
}

std::optional<std::string> CSharpExt::GetRightPartOfPath(std::string_view path, std::string_view startAfterPart,
                                                         bool exclude) {
    std::vector<std::string_view> parts;
    for (size_t b = 0;;) {
        const size_t e = path.find('/', b);
        parts.push_back(path.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
        if (e == std::string_view::npos) break;
        b = e + 1;
    }
    const auto it = std::find(parts.begin(), parts.end(), startAfterPart);
    if (it == parts.end()) return std::nullopt;
    const size_t start = static_cast<size_t>(it - parts.begin()) + (exclude ? 1 : 0);
    // The last part is a file name (it never ends with the separator), so it is left out; with
    // exclude on the last part nothing is left.
    const size_t end = parts.size() - 1;
    std::string out;
    for (size_t k = start; k < end; ++k) {
        if (k > start) out += '/';
        out += parts[k];
    }
    return out;
}

std::string CSharpExt::ReplaceWholeWord(const std::string& text, const std::string& wordToFind,
                                        const std::string& replacement, RegexOptions regexOptions) {
    // std::regex has no look-behind: the "not after an open <sprite>" half of the rule is checked on
    // each match, and a rejected match resumes the search one position further, as a regex engine would.
    const bool icase = HasFlag(regexOptions, RegexOptions::IgnoreCase);
    auto flags = std::regex::ECMAScript;
    if (icase) flags |= std::regex::icase;
    if (HasFlag(regexOptions, RegexOptions::Multiline)) flags |= std::regex::multiline;
    std::wregex re;
    re.imbue(TextLocale());  // \b and case folding on Unicode letters
    re.assign(L"\\b" + Utf8::ToWide(wordToFind) + L"\\b(?![^<]*</sprite>)", flags);

    const std::wstring wtext = Utf8::ToWide(text);
    const std::wstring wrepl = Utf8::ToWide(replacement);
    std::wstring out;
    size_t copied = 0;  // wtext[0, copied) is in out
    size_t pos = 0;
    std::wsmatch m;
    while (pos <= wtext.size()) {
        auto from = wtext.begin() + static_cast<std::ptrdiff_t>(pos);
        auto mf = pos > 0 ? std::regex_constants::match_prev_avail : std::regex_constants::match_default;
        if (!std::regex_search(from, wtext.end(), m, re, mf)) break;
        const size_t at = pos + static_cast<size_t>(m.position(0));
        const size_t len = static_cast<size_t>(m.length(0));
        if (InsideOpenSprite(wtext, at, icase)) {
            pos = at + 1;
            continue;
        }
        out.append(wtext, copied, at - copied);
        out += m.format(wrepl);
        copied = at + len;
        pos = len == 0 ? at + 1 : at + len;
        if (len == 0 && at < wtext.size()) {
            out += wtext[at];
            copied = at + 1;
        }
    }
    if (copied < wtext.size()) out.append(wtext, copied, std::wstring::npos);
    return Utf8::FromWide(out);
}

float CSharpExt::Truncate(float value, int digits) {
    const double scale = std::pow(10.0, digits);
    return static_cast<float>(std::trunc(static_cast<double>(value) * scale) / scale);
}

}  // namespace Utility
