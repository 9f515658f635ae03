/*
 * Turns JSON text into a flat document, whose nodes, members and characters lie in three arrays
 * that refer to each other by index, and moves game fields between JSON and the objects that visit
 * them. ParseJson runs the Parser and turns its failure into a message with line and column;
 * ToJson and FromJson cross over to the general Json tree. JsonReader loads fields through a stack
 * of frames and can record its calls on a tape, which FieldReplay plays back without the document.
 * JsonWriter builds a tree for saving. Begin and End calls must pair up, because the reader's and
 * writer's stacks follow them.
 */
#include "platform/engine/Json.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <version>

#include "platform/engine/Resources.h"
#include "platform/engine/Utf8.h"

namespace hop {

static std::string LineAndColumn(std::string_view text, size_t pos) {
    pos = std::min(pos, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
    // The search starts one before pos, so that a newline at pos still belongs to the line it
    // ends. At 0 there is nothing before, and pos - 1 would wrap round.
    size_t lineStart = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    size_t col = lineStart == std::string::npos ? pos + 1 : pos - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// ---- the parser ----

// Fills a JsonDoc: the parser's and FromJson's way in.
class JsonDocBuilder {
public:
    // Holds a reference only: the document must outlive the builder.
    explicit JsonDocBuilder(JsonDoc& doc) : d_(doc) {}
    std::vector<JsonNode>& Nodes() { return d_.nodes_; }
    std::vector<JsonMember>& Members() { return d_.members_; }
    std::string& Chars() { return d_.chars_; }

protected:
    JsonDoc& d_;
};

namespace {

// Lists and objects nested deeper than this are refused: readers of the document recurse.
constexpr size_t kMaxDepth = 512;

std::string Describe(const char* p, const char* end) {
    if (p >= end) return "end of the text";
    // Unsigned, so that a byte such as 0xE2 prints as two hex digits and not sign-extended.
    const auto c = static_cast<unsigned char>(*p);
    if (c >= 0x20 && c < 0x7f) return std::string("'") + *p + "'";
    char buf[16];
    std::snprintf(buf, sizeof buf, "byte 0x%02X", c);
    return buf;
}

bool Digit(char c) { return c >= '0' && c <= '9'; }

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the well-formed UTF-8 sequence at p (0 when it is not one).
size_t Utf8Length(const unsigned char* p, const unsigned char* end) {
    const unsigned c = p[0];
    size_t n;
    // The first byte narrows this range where needed: after E0 or F0 a lower second byte would be
    // an overlong form, after ED a higher one a surrogate, after F4 a higher one a code point past
    // U+10FFFF. C0, C1 and F5 up start nothing well-formed and give 0.
    unsigned lo = 0x80, hi = 0xBF;  // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) n = 3;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else return 0;
    // Checked before the following bytes are read, so a sequence cut off by the end of the text is
    // refused and not read past.
    if (static_cast<size_t>(end - p) < n) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < n; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return n;
}

// The characters a text copies as they are: not its end, an escape, a control character or the start
// of a UTF-8 sequence (those are looked at one by one).
constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x80; ++c) plain[static_cast<size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

// The position points into the text being parsed; ParseJson subtracts the text's start from it to
// get an offset, so it is of use only while that text lives.
struct ParseFailure {
    const char* at;
    std::string what;
};

// Parses without recursion. Value returns a finished node, and Run puts it into the innermost open
// container, then closes containers as long as their ends follow. Members wait in pending_ until
// their container closes, because those of nested containers come in between, while the document
// needs each container's members side by side.
class Parser : public JsonDocBuilder {
public:
    Parser(std::string_view text, JsonDoc& doc)
        : JsonDocBuilder(doc), begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    // Throws ParseFailure.
    void Run() {
        d_.Clear();
        // About what the game's files hold: a value per 10 to 25 characters, texts and keys a third.
        const size_t text = static_cast<size_t>(end_ - p_);
        Nodes().reserve(16 + text / 8);
        Members().reserve(16 + text / 8);
        Chars().reserve(16 + text / 2);
        // A parse that threw leaves its entries in these shared vectors, so they are emptied at
        // the start and not at the end.
        open_.clear();
        pending_.clear();
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;  // a UTF-8 byte order mark
        Space();
        for (;;) {
            uint32_t v = Value();
            // The value is done: it ends its containers while they close.
            for (;;) {
                // With nothing open, v is the whole document. It is node 0, since a container's
                // node is made before those of its contents.
                if (open_.empty()) {
                    Space();
                    if (p_ != end_) Fail(p_, "unexpected " + Describe(p_, end_) + " after the end of the value");
                    return;
                }
                Open& o = open_.back();
                // The last pending member is the one begun for this value: Close has already cut
                // off the members of any container nested in it.
                pending_.back().value = v;
                Space();
                const char close = o.object ? '}' : ']';
                if (p_ < end_ && *p_ == ',') {
                    ++p_;
                    Space();
                    // A comma commits to one more member. So "[1,]" fails in Value, at the ']',
                    // and an object's trailing comma fails here for want of a key.
                    Member(o.object);
                    break;
                }
                if (p_ < end_ && *p_ == close) {
                    ++p_;
                    // The closed container is itself a finished value, now to be filed in the
                    // container around it.
                    v = Close();
                    continue;
                }
                Fail(p_, "unexpected " + Describe(p_, end_) + "; expected ',' or '" + close + "'");
            }
        }
    }

private:
    // A container whose end has not been read. Node and first member are held as indexes, because
    // both arrays can move as they grow.
    struct Open {
        uint32_t node;
        uint32_t first;  // its first member in pending_
        bool object;
    };

    [[noreturn]] void Fail(const char* at, std::string what) { throw ParseFailure{at, std::move(what)}; }

    // Skips white space. Laid-out files are mostly indentation: runs of spaces go eight at a time. The
    // position is kept in locals (the text's characters could alias the members).
    void Space() {
        const char* p = p_;
        const char* const end = end_;
        while (p != end) {
            const char c = *p;
            if (c == ' ') {
                ++p;
                // memcpy puts no demand on alignment, and since the eight bytes compared are all
                // alike the test holds for either byte order.
                for (uint64_t eight; end - p >= 8 && (std::memcpy(&eight, p, 8), eight == 0x2020202020202020ull);)
                    p += 8;
                continue;
            }
            if (c != '\n' && c != '\r' && c != '\t') break;
            ++p;
        }
        p_ = p;
    }

    // Gives back an index and not a reference, because the next call may move the array. The limit
    // keeps the indexes within 32 bits.
    uint32_t NewNode(JsonKind kind) {
        if (Nodes().size() >= UINT32_MAX) Fail(p_, "too many values");
        Nodes().push_back({});
        Nodes().back().kind = kind;
        return static_cast<uint32_t>(Nodes().size() - 1);
    }

    // A new member of the innermost list or object; an object's starts with its key and ':'.
    void Member(bool object) {
        // The value is left unset here; Run fills it in once Value has parsed it.
        JsonMember m;
        if (object) {
            if (p_ >= end_ || *p_ != '"') Fail(p_, "unexpected " + Describe(p_, end_) + "; expected a key in quotes");
            String(m.key, m.keyLength);
            // Computed after String has returned, when the key's characters are in their place in
            // the store.
            m.tag = JsonKeyTag(Chars().data() + m.key, m.keyLength);
            Space();
            if (p_ >= end_ || *p_ != ':') Fail(p_, "unexpected " + Describe(p_, end_) + "; expected ':' after the key");
            ++p_;
            Space();
        }
        pending_.push_back(m);
    }

    // Parses one value; a list or object is opened and its first member begun (its value is next).
    uint32_t Value() {
        // Goes round once per container opened: for "[[1" it opens two lists, begins a member in
        // each and returns the node of the 1.
        for (;;) {
            if (p_ >= end_) Fail(p_, "unexpected end of the text; expected a value");
            const char c = *p_;
            if (c == '{' || c == '[') {
                const bool object = c == '{';
                // Counts the containers already open: 512 levels are accepted and the 513th is
                // refused.
                if (open_.size() >= kMaxDepth)
                    Fail(p_, "lists and objects nested deeper than " + std::to_string(kMaxDepth));
                const uint32_t n = NewNode(object ? JsonKind::Object : JsonKind::Array);
                ++p_;
                // Noted before Member adds anything, so first marks where this container's own
                // members start.
                open_.push_back({n, static_cast<uint32_t>(pending_.size()), object});
                Space();
                // An empty container is closed here, since Member would go on to demand an entry.
                if (p_ < end_ && *p_ == (object ? '}' : ']')) {
                    ++p_;
                    return Close();
                }
                Member(object);
                continue;
            }
            if (c == '"') {
                const uint32_t n = NewNode(JsonKind::String);
                uint32_t at, length;
                String(at, length);
                Nodes()[n].at = at;
                Nodes()[n].size = length;
                return n;
            }
            if (c == '-' || Digit(c)) return Number();
            return Literal();
        }
    }

    // Closes the innermost list or object: its members go to the document side by side.
    uint32_t Close() {
        // Copied out, since pop_back ends the element's life.
        const Open o = open_.back();
        open_.pop_back();
        if (o.object) {
            // A key given twice sets its bit twice: only then can there be anything to drop.
            uint64_t keys = 0;
            // A clash is only a hint: the bits are 64 and the keys are not limited, so two
            // different keys may share one. Deduplicate then compares the texts.
            bool clash = false;
            for (auto m = pending_.begin() + o.first; m != pending_.end(); ++m) {
                const uint64_t bit = JsonKeyBit(Chars().data() + m->key);
                clash |= (keys & bit) != 0;
                keys |= bit;
            }
            if (clash) Deduplicate(o.first);
            // The gathered bits are what lets a lookup, such as JsonReader::Child, turn down an
            // absent key without a search.
            Nodes()[o.node].number.keys |= keys;
        }
        const auto first = pending_.begin() + o.first;
        JsonNode& node = Nodes()[o.node];
        // Inner containers close first. For "[1,[2]]" the inner list takes member 0 and the outer
        // one members 1 and 2, so each gets one unbroken run described by at and size.
        node.at = static_cast<uint32_t>(Members().size());
        node.size = static_cast<uint32_t>(pending_.end() - first);
        Members().insert(Members().end(), first, pending_.end());
        // Drops this container's members and so uncovers the one in its parent that waits for this
        // node.
        pending_.resize(o.first);
        return o.node;
    }

    // Tag and length are cheap and settle most unequal pairs; equal tags alone prove nothing, so
    // the characters decide.
    bool SameKey(const JsonMember& a, const JsonMember& b) {
        const std::string& c = Chars();
        return a.tag == b.tag && a.keyLength == b.keyLength &&
               std::memcmp(c.data() + a.key, c.data() + b.key, a.keyLength) == 0;
    }

    // A key given again gives its first place the value given last, and is dropped.
    void Deduplicate(uint32_t from) {
        const size_t n = pending_.size() - from;
        if (n < 2) return;
        const JsonMember* m = pending_.data() + from;
        bool any = false;
        // Small objects compare each pair, at most 496 comparisons for 32 keys. Larger ones sort
        // views of their keys, so the work does not grow with the square of the size.
        if (n <= 32) {
            for (size_t j = 1; j < n && !any; ++j)
                for (size_t i = 0; i < j && !any; ++i) any = SameKey(m[i], m[j]);
        } else {
            std::vector<std::string_view> keys(n);
            // The views point into the character store, which stays unchanged as long as they are
            // in use.
            for (size_t i = 0; i < n; ++i) keys[i] = {Chars().data() + m[i].key, m[i].keyLength};
            std::sort(keys.begin(), keys.end());
            any = std::adjacent_find(keys.begin(), keys.end()) != keys.end();
        }
        if (!any) return;
        // Reached only when a key really repeats. For a:1, b:2, a:3 the result is a:3, b:2.
        std::vector<JsonMember> kept;
        for (size_t j = 0; j < n; ++j) {
            auto same = std::find_if(kept.begin(), kept.end(), [&](const JsonMember& k) { return SameKey(k, m[j]); });
            if (same != kept.end()) same->value = m[j].value;
            else kept.push_back(m[j]);
        }
        pending_.resize(from);
        pending_.insert(pending_.end(), kept.begin(), kept.end());
    }

    // A quoted text at p_, decoded into the character store with a NUL after it.
    void String(uint32_t& at, uint32_t& length) {
        std::string& out = Chars();
        const char* open = p_++;
        if (out.size() >= UINT32_MAX - static_cast<size_t>(end_ - begin_)) Fail(open, "too much text");
        const size_t start = out.size();
        for (;;) {
            const char* const q = PlainEnd(p_, end_);
            if (q < end_ && *q == '"') {
                // Most texts are one plain run: it goes in with its closing quote, which becomes the NUL.
                out.append(p_, static_cast<size_t>(q + 1 - p_));
                out.back() = '\0';
                p_ = q + 1;
                at = static_cast<uint32_t>(start);
                // The closing NUL is in the store but not in the length.
                length = static_cast<uint32_t>(out.size() - 1 - start);
                return;
            }
            // The run ended at something else than a quote: what came before it is kept, and the
            // tests below deal with the byte that stopped it.
            out.append(p_, static_cast<size_t>(q - p_));
            p_ = q;
            if (p_ >= end_) Fail(open, "a text that never ends (its closing '\"' is missing)");
            const auto c = static_cast<unsigned char>(*p_);
            if (c < 0x20)
                Fail(p_, "control character " + Describe(p_, end_) + " in a text (write it as an escape, \\n)");
            if (c >= 0x80) {
                const size_t n = Utf8Length(reinterpret_cast<const unsigned char*>(p_),
                                            reinterpret_cast<const unsigned char*>(end_));
                // Ill-formed bytes stop the parse here, so what goes from the source into the
                // store is well-formed UTF-8.
                if (!n) Fail(p_, "ill-formed UTF-8 " + Describe(p_, end_) + " in a text");
                out.append(p_, n);
                p_ += n;
                continue;
            }
            // With the quote, the end, control characters and high bytes dealt with, only a
            // backslash is left.
            Escape(out);
        }
    }

    // The first character from p on that ends a plain run (a quote, a backslash, a control character
    // or a byte of a longer UTF-8 sequence), or end. Eight characters are tested at a time.
    static const char* PlainEnd(const char* p, const char* const end) {
        constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
        for (uint64_t w; end - p >= 8; p += 8) {
            std::memcpy(&w, p, 8);
            // Each byte of these is zero exactly where the character matches, and (x - 1) & ~x
            // sets the high bit for a zero byte. A quote gives 0xFF & 0xFF, marked; an 'a' gives
            // 0x43, then 0x42 & 0xBC = 0, not marked.
            const uint64_t quote = w ^ (kOnes * '"'), slash = w ^ (kOnes * '\\');
            // A byte's high bit is set in one of these when it is a quote, a backslash, below 0x20 or
            // 0x80 and above (a borrow only runs on from a lower byte that is one itself, so the
            // lowest byte marked is the first that ends the run).
            const uint64_t stop =
                (((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | (w - kOnes * 0x20) | w) & kHighs;
            if (stop) {
                // On a little-endian machine the lowest byte is the first character. A mark in
                // byte 3 is bit 31, and 31 / 8 = 3 characters lie before it. On other machines the
                // loop below looks at these bytes one by one.
                if constexpr (std::endian::native == std::endian::little) return p + std::countr_zero(stop) / 8;
                break;
            }
        }
        while (p < end && kPlain[static_cast<unsigned char>(*p)]) ++p;
        // Also reached for the last characters, fewer than eight, which the word loop must not
        // read as a whole word.
        return p;
    }

    // Decodes one escape, with p_ at its backslash, and leaves p_ after it. The backslash's
    // position is kept for the messages.
    void Escape(std::string& out) {
        const char* at = p_++;
        if (p_ >= end_) Fail(at, "a text that never ends (its closing '\"' is missing)");
        const char e = *p_++;
        switch (e) {
            case '"':
                out += '"';
                return;
            case '\\':
                out += '\\';
                return;
            case '/':
                out += '/';
                return;
            case 'b':
                out += '\b';
                return;
            case 'f':
                out += '\f';
                return;
            case 'n':
                out += '\n';
                return;
            case 'r':
                out += '\r';
                return;
            case 't':
                out += '\t';
                return;
            // The only case that goes on past the switch.
            case 'u':
                break;
            default:
                Fail(at, "unknown escape '\\" + std::string(1, e) + "' in a text");
        }
        uint32_t cp = Code(at);
        if (cp >= 0xDC00 && cp <= 0xDFFF) Fail(at, "\\u escape of a low surrogate without a high one before it");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The length is tested first, so the two characters are looked at only when they are
            // there.
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u')
                Fail(at, "\\u escape of a high surrogate without a low one (\\uDC00 to \\uDFFF) after it");
            const char* low = p_;
            p_ += 2;
            // Code is given the second escape's own start, so a bad digit there is reported at
            // that escape and not at the first.
            const uint32_t lo = Code(low);
            if (lo < 0xDC00 || lo > 0xDFFF)
                Fail(low, "\\u escape of a high surrogate without a low one (\\uDC00 to \\uDFFF) after it");
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        AppendUtf8(out, cp);
    }

    // The four hex digits after "\u".
    uint32_t Code(const char* escape) {
        // Tested before the digits are read; p_ moves only once all four have proved good.
        if (end_ - p_ < 4) Fail(escape, "\\u escape without four hex digits");
        uint32_t cp = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = Hex(p_[i]);
            if (h < 0) Fail(escape, "\\u escape without four hex digits");
            cp = cp << 4 | static_cast<uint32_t>(h);
        }
        p_ += 4;
        return cp;
    }

    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)? : a whole number that fits 64 bits is kept whole
    // (unsigned unless negative), any other as a double.
    uint32_t Number() {
        // Checks the grammar by hand first and converts afterwards, since the conversion functions
        // accept forms that JSON does not.
        const char* s = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ >= end_ || !Digit(*p_)) Fail(s, "invalid number; expected a digit after '-'");
        // A leading zero ends the whole part. "01" therefore parses as 0, and Run then refuses the
        // 1 that follows.
        if (*p_ == '0') ++p_;
        else
            while (p_ < end_ && Digit(*p_)) ++p_;
        bool whole = true;
        if (p_ < end_ && *p_ == '.') {
            ++p_;
            if (p_ >= end_ || !Digit(*p_)) Fail(s, "invalid number; expected a digit after '.'");
            while (p_ < end_ && Digit(*p_)) ++p_;
            whole = false;
        }
        if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ >= end_ || !Digit(*p_)) Fail(s, "invalid number; expected a digit in the exponent");
            while (p_ < end_ && Digit(*p_)) ++p_;
            whole = false;
        }
        // Starts as a Float and changes kind only when a whole number fits. The reference stays
        // good because no other node is made before the return.
        const uint32_t n = NewNode(JsonKind::Float);
        JsonNode& node = Nodes()[n];
        if (whole) {
            if (negative) {
                int64_t i;
                // Takes the sign along, so the lowest int64_t, whose positive twin does not fit,
                // is still read whole. One below it fails here and becomes a double.
                if (std::from_chars(s, p_, i).ec == std::errc()) {
                    node.kind = JsonKind::Integer;
                    node.number.i = i;
                    return n;
                }
            } else {
                uint64_t u;
                // 18446744073709551615 is the largest that fits; one more falls through and is
                // kept as a double.
                if (std::from_chars(s, p_, u).ec == std::errc()) {
                    node.kind = JsonKind::Unsigned;
                    node.number.u = u;
                    return n;
                }
            }
        }
        double d = 0;
#if defined(__cpp_lib_to_chars)
        const bool outOfRange = std::from_chars(s, p_, d).ec == std::errc::result_out_of_range;
#else
        // This standard library has no floating-point from_chars (libc++ before 17, as in the browser
        // build): strtod reads every float, correctly rounded like from_chars.
        const bool outOfRange = true;
#endif
        if (outOfRange) {
            // Beyond the double range, or below its smallest: strtod gives infinity or the nearest.
            const std::string token(s, p_);
            d = std::strtod(token.c_str(), nullptr);
        }
        // 1e400 comes back as infinity and is refused, while 1e-400 comes back as zero or near it
        // and is kept.
        if (!std::isfinite(d)) Fail(s, "number overflow parsing '" + std::string(s, p_) + "'");
        node.number.d = d;
        return n;
    }

    // Takes a word as soon as its letters match, without a look at what follows: "truer" gives
    // true, and Run then refuses the 'r'.
    uint32_t Literal() {
        static constexpr struct {
            const char* text;
            size_t length;
            JsonKind kind;
            bool flag;
        } kLiterals[] = {
            {"true", 4, JsonKind::Bool, true}, {"false", 5, JsonKind::Bool, false}, {"null", 4, JsonKind::Null, false}};
        for (const auto& l : kLiterals)
            if (static_cast<size_t>(end_ - p_) >= l.length && std::memcmp(p_, l.text, l.length) == 0) {
                p_ += l.length;
                const uint32_t n = NewNode(l.kind);
                Nodes()[n].flag = l.flag;
                return n;
            }
        const char c = *p_;
        // One of these letters most likely begins a misspelt word, so the message names the three
        // that are allowed; other characters get the general one.
        if (c == 't' || c == 'f' || c == 'n') Fail(p_, "invalid literal; expected true, false or null");
        Fail(p_, "unexpected " + Describe(p_, end_) + "; expected a value");
    }

    const char* begin_;
    const char* p_;
    const char* end_;
    // Scratch kept from parse to parse (a parse never starts another).
    static inline thread_local std::vector<Open> open_;
    static inline thread_local std::vector<JsonMember> pending_;  // of the open lists and objects, innermost last
};

// Copies a Json tree into the flat form by recursion, one call of Add per value, keeping the
// parser's layout: the root at node 0, each container's members in one run and a NUL after each
// text.
class Converter : public JsonDocBuilder {
public:
    using JsonDocBuilder::JsonDocBuilder;
    uint32_t Add(const Json& j) {
        const uint32_t n = static_cast<uint32_t>(Nodes().size());
        // The place is taken before the children are added, which keeps the root at node 0. It is
        // filled at the end through its index, because the recursion can move the array.
        Nodes().push_back({});
        JsonNode node;
        switch (j.type()) {
            case Json::value_t::boolean:
                node.kind = JsonKind::Bool;
                node.flag = j.get<bool>();
                break;
            case Json::value_t::number_unsigned:
                node.kind = JsonKind::Unsigned;
                node.number.u = j.get<uint64_t>();
                break;
            case Json::value_t::number_integer:
                node.kind = JsonKind::Integer;
                node.number.i = j.get<int64_t>();
                break;
            case Json::value_t::number_float:
                node.kind = JsonKind::Float;
                node.number.d = j.get<double>();
                break;
            case Json::value_t::string: {
                node.kind = JsonKind::String;
                const std::string& t = j.get_ref<const std::string&>();
                node.at = Text(t);
                node.size = static_cast<uint32_t>(t.size());
                break;
            }
            case Json::value_t::array:
            case Json::value_t::object: {
                const bool object = j.is_object();
                node.kind = object ? JsonKind::Object : JsonKind::Array;
                // Collected apart, because adding the children puts their own members into the
                // document in the meantime.
                std::vector<JsonMember> members;
                for (auto it = j.begin(); it != j.end(); ++it) {
                    JsonMember m;
                    if (object) {
                        m.key = Text(it.key());
                        m.keyLength = static_cast<uint32_t>(it.key().size());
                        m.tag = JsonKeyTag(it.key().data(), it.key().size());
                    }
                    m.value = Add(*it);
                    members.push_back(m);
                }
                // Taken after the loop, when the children's runs are in place and this one goes
                // behind them.
                node.at = static_cast<uint32_t>(Members().size());
                node.size = static_cast<uint32_t>(members.size());
                for (const JsonMember& m : members)
                    if (object) node.number.keys |= JsonKeyBit(Chars().data() + m.key);
                Members().insert(Members().end(), members.begin(), members.end());
                break;
            }
            // A null, like a kind with no counterpart here, keeps the node's default state.
            default:
                break;
        }
        Nodes()[n] = node;
        return n;
    }

private:
    uint32_t Text(const std::string& t) {
        // The offset is returned, not a pointer: the store moves as it grows.
        const uint32_t at = static_cast<uint32_t>(Chars().size());
        Chars() += t;
        Chars().push_back('\0');
        return at;
    }
};

}  // namespace

// Looks through the members in order, with tag and length tested before the characters. It gives
// the member's position, or kNone when the key is absent or the value is no object.
size_t JsonValue::FindIndex(std::string_view key) const {
    if (!node_ || node_->kind != JsonKind::Object) return kNone;
    const JsonMember* m = doc_->members_.data() + node_->at;
    const char* chars = doc_->chars_.data();
    const uint32_t tag = JsonKeyTag(key.data(), key.size());
    for (uint32_t i = 0; i < node_->size; ++i)
        if (m[i].tag == tag && m[i].keyLength == key.size() &&
            std::memcmp(chars + m[i].key, key.data(), key.size()) == 0)
            return i;
    return kNone;
}

// On success error is left as it was. On failure it holds the place and the reason, and out is
// empty.
bool ParseJson(std::string_view text, JsonDoc& out, std::string& error) {
    Parser parser(text, out);
    try {
        parser.Run();
        return true;
    } catch (const ParseFailure& f) {
        error = LineAndColumn(text, static_cast<size_t>(f.at - text.data())) + ": " + f.what;
    }
    // Whatever was built before the failure is thrown away, so a caller never sees half a
    // document.
    out.Clear();
    return false;
}

bool LoadJsonFile(const std::string& file, JsonDoc& out, std::string& error) {
    std::string text, why;
    if (ReadFile(file, text, why) != ReadResult::Ok) {
        out.Clear();
        error = file + ": cannot be read (" + why + ")";
        return false;
    }
    if (!ParseJson(text, out, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

// Copies by recursion, as deep as the document is nested; for parsed text kMaxDepth bounds that.
// An absent value becomes null, so afterwards the two cannot be told apart.
Json ToJson(JsonValue v) {
    if (!v) return Json();
    switch (v.Kind()) {
        case JsonKind::Null:
            return Json();
        case JsonKind::Bool:
            return Json(v.Bool());
        case JsonKind::Unsigned:
            return Json(v.Unsigned());
        case JsonKind::Integer:
            return Json(v.Int());
        case JsonKind::Float:
            return Json(v.Double());
        case JsonKind::String:
            return Json(std::string(v.Text()));
        case JsonKind::Array: {
            Json a = Json::array();
            for (size_t i = 0; i < v.Size(); ++i) a.push_back(ToJson(v[i]));
            return a;
        }
        case JsonKind::Object: {
            Json o = Json::object();
            for (size_t i = 0; i < v.Size(); ++i) o[std::string(v.Key(i))] = ToJson(v[i]);
            return o;
        }
    }
    return Json();
}

// Cleared first, because Converter appends and the root has to land at node 0.
void FromJson(const Json& j, JsonDoc& out) {
    out.Clear();
    Converter(out).Add(j);
}

// Goes by way of the flat document, so both forms accept the same texts and give the same
// messages. A failed parse leaves null in out.
bool ParseJson(std::string_view text, Json& out, std::string& error) {
    JsonDoc doc;
    if (!ParseJson(text, doc, error)) {
        out = Json();
        return false;
    }
    out = ToJson(doc.Root());
    return true;
}

bool LoadJsonFile(const std::string& file, Json& out, std::string& error) {
    JsonDoc doc;
    if (!LoadJsonFile(file, doc, error)) {
        out = Json();
        return false;
    }
    out = ToJson(doc.Root());
    return true;
}

// ---- reader ----

// Appends "/" and the key as a JSON pointer token.
static void AppendPointerToken(std::string& p, const char* key) {
    p += '/';
    for (const char* c = key; *c; ++c) {
        // Without this the key "a/b" would read as two steps; it becomes "/a~1b". '~' is escaped
        // as well, so that a key holding "~1" keeps its meaning.
        if (*c == '~') p += "~0";
        else if (*c == '/') p += "~1";
        else p += *c;
    }
}

JsonReader::JsonReader(JsonValue root, std::string_view where, std::vector<PendingRef>* refs, GameObject* owner,
                       std::string_view pointer)
    : FieldVisitor(Mode::Load), pointer_(pointer), where_(where), refs_(refs), owner_(owner) {
    // The root frame has neither key nor index: pointer_ already says where it lies, and Pointer
    // starts at the frame after it.
    Push(root, nullptr, -1);
}

// Marks a member, by its position, as asked for. The first 64 fit in one word, and later ones go
// to a list, since a shift by 64 or more is undefined.
void JsonReader::Used::Add(size_t i) {
    if (i < 64) bits |= uint64_t{1} << i;
    else more.push_back(static_cast<uint32_t>(i));
}

bool JsonReader::Used::Has(size_t i) const {
    return i < 64 ? (bits >> i & 1) != 0 : std::find(more.begin(), more.end(), i) != more.end();
}

JsonReader::Frame& JsonReader::Push(JsonValue node, const char* key, ptrdiff_t index) {
    // Frames past the inline ones are added only when a depth is reached for the first time; later
    // visits use them again.
    if (depth_ >= kInlineFrames && depth_ - kInlineFrames == deeper_.size()) deeper_.emplace_back();
    Frame& f = At(depth_++);
    f.node = node;
    f.key = key;
    f.index = index;
    // A frame may have served an earlier struct, so whatever that one left has to go, or its used
    // keys would count for this one.
    f.used.Clear();
    f.tracked = -1;
    return f;
}

// Puts the path together from the frames when asked. A struct "items" holding a list "pos" at its
// element 2 gives "/items/pos/2" after the starting pointer.
std::string JsonReader::Pointer() const {
    std::string p(pointer_);
    for (size_t i = 1; i < depth_; ++i) {
        const Frame& f = At(i);
        if (f.key) {
            AppendPointerToken(p, f.key);
        } else if (f.index >= 0) {
            char digits[24];
            const auto r = std::to_chars(digits, digits + sizeof digits, f.index);
            p += '/';
            p.append(digits, r.ptr);
        }
    }
    return p;
}

// An empty path means the root and is shown as "/", so the message still names a place.
std::string JsonReader::Place(const char* name) const {
    std::string p = Pointer();
    if (name) AppendPointerToken(p, name);
    return std::string(where_) + ": " + (p.empty() ? "/" : p);
}

void JsonReader::Throw(const char* name, const std::string& what) const { throw DataError(Place(name) + ": " + what); }

void JsonReader::Fail(const std::string& message) { Throw(nullptr, message); }
void JsonReader::FailAt(const char* name, const std::string& message) { Throw(name, message); }

// Looks up a field of the innermost frame and sets found_, which the tape notes rely on. An absent
// key and a null both give an empty value, and the callers then leave the field at its default.
JsonValue JsonReader::Child(const char* name) {
    found_ = false;
    Frame& f = Top();
    if (!name) {
        found_ = true;
        return f.node;  // array element: the frame is the element itself
    }
    if (!f.node.IsObject()) return {};
    // A clear bit proves the key absent; a set bit only says it may be there, so the search
    // follows.
    if (!(f.node.KeyBits() & JsonKeyBit(name))) return {};
    const size_t i = f.node.FindIndex(name);
    if (i == JsonValue::kNone) return {};
    const JsonValue v = f.node[i];
    // Marked before the null test: a key set to null has been asked for and is not reported as
    // unknown.
    f.used.Add(i);
    if (v.IsNull()) {
        // When bad fields are being collected, a null counts as one of them and not as an absent
        // key.
        if (badFields_) Throw(name, "null");
        return {};
    }
    found_ = true;
    return v;
}

// Takes found_ from the last lookup, so it must run before another Child call. The name is kept as
// a pointer and not copied, so the names must outlive the tape.
FieldTape::Entry& JsonReader::NoteMark(FieldTape::Op op, const char* name) {
    FieldTape::Entry& e = tape_->entries.emplace_back();
    e.name = name;
    e.op = op;
    e.present = found_;
    return e;
}

// The call's entry with its value beside it, when its key was found.
template <class T>
void JsonReader::Note(FieldTape::Op op, const char* name, const T& v) {
    FieldTape::Entry& e = NoteMark(op, name);
    if (!found_) return;
    // A value is stored as raw bytes in one or two words: an int32_t takes one, a 12-byte value
    // two. The words start at zero, so unused bytes have a set value.
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= 2 * sizeof(uint64_t));
    uint64_t w[2] = {0, 0};
    std::memcpy(w, &v, sizeof(T));
    e.at = static_cast<uint32_t>(tape_->words.size());
    tape_->words.push_back(w[0]);
    if constexpr (sizeof(T) > sizeof(uint64_t)) tape_->words.push_back(w[1]);
}

void JsonReader::NoteText(FieldTape::Op op, const char* name, std::string_view text, std::string place) {
    FieldTape::Entry& e = NoteMark(op, name);
    if (!found_) return;
    e.at = static_cast<uint32_t>(tape_->texts.size());
    tape_->texts.emplace_back(text);
    // A reference stores two texts side by side, path and place; FieldReplay::ObjectRef reads them
    // back at at and at + 1.
    if (op == FieldTape::Op::Ref) tape_->texts.push_back(std::move(place));
}

template <class F>
void JsonReader::Guard(const char* name, F&& read) {
    // Without a list of bad fields, errors go through to the caller. With one, the field's name is
    // noted and reading goes on with the next field.
    if (!badFields_) return read();
    try {
        read();
    } catch (const DataError&) {
        // An array element has no name, so its full place stands in.
        badFields_->push_back(name ? name : Place(nullptr));
    }
}

void JsonReader::Value(const char* name, bool& v) {
    // v is assigned last, so an absent or wrong value leaves it as the caller set it. The other
    // Value overloads keep the same order.
    Guard(name, [&] {
        const JsonValue j = Child(name);
        if (!j) return;
        if (!j.IsBool()) Throw(name, "expected true or false");
        v = j.Bool();
    });
    // After the read, when found_ speaks of this key and v is already converted: a replay copies
    // the result and does not interpret the JSON again.
    if (tape_) Note(FieldTape::Op::Bool, name, v);
}

// A JSON number as a float: false when it lies beyond the float range (it would become infinity).
static bool ToFloat(JsonValue j, float& out) {
    double d = j.Double();
    // 1e39 is an ordinary double but above the largest float, about 3.4e38. On refusal out is not
    // touched.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

template <class F>
void JsonReader::Number(const char* name, F& v) {
    const JsonValue j = Child(name);
    if (!j) return;
    if (!j.IsNumber()) Throw(name, "expected a number");
    if constexpr (std::is_integral_v<F>) {
        // Range first: converting a number that does not fit is undefined.
        constexpr double lo = static_cast<double>(std::numeric_limits<F>::min());
        // For int32_t the range is -2147483648 up to, but not including, 2147483648. The upper end
        // is exclusive because the largest int64_t has no exact double, while 2^63 has.
        constexpr double hi = -lo;  // 2^(bits-1), one past the largest value
        if (j.IsFloat()) {
            if (badFields_) Throw(name, "expected a whole number");
            double d = j.Double();
            // Written as a negated test, so that a NaN is refused too.
            if (!(d >= lo && d < hi)) Throw(name, "number out of range");
            // 3.0 is accepted as 3 and 2.5 is not. In the mode that collects bad fields, both were
            // refused above.
            if (d != std::trunc(d)) Throw(name, "expected a whole number");
            v = static_cast<F>(d);
        } else if (j.IsUnsigned()) {
            uint64_t u = j.Unsigned();
            // Compared as unsigned, so a value of 2^63 or more cannot turn negative and pass.
            if (u > static_cast<uint64_t>(std::numeric_limits<F>::max())) Throw(name, "number out of range");
            v = static_cast<F>(u);
        } else {
            int64_t i = j.Int();
            if (i < static_cast<int64_t>(std::numeric_limits<F>::min()) ||
                i > static_cast<int64_t>(std::numeric_limits<F>::max()))
                Throw(name, "number out of range");
            v = static_cast<F>(i);
        }
    } else if constexpr (std::is_same_v<F, float>) {
        if (!ToFloat(j, v)) Throw(name, "number out of range");
    } else {
        v = j.Double();
    }
}

void JsonReader::Value(const char* name, int32_t& v) {
    Guard(name, [&] { Number(name, v); });
    if (tape_) Note(FieldTape::Op::Int32, name, v);
}
void JsonReader::Value(const char* name, int64_t& v) {
    Guard(name, [&] { Number(name, v); });
    if (tape_) Note(FieldTape::Op::Int64, name, v);
}
void JsonReader::Value(const char* name, float& v) {
    Guard(name, [&] { Number(name, v); });
    if (tape_) Note(FieldTape::Op::Float, name, v);
}
void JsonReader::Value(const char* name, double& v) {
    Guard(name, [&] { Number(name, v); });
    if (tape_) Note(FieldTape::Op::Double, name, v);
}

void JsonReader::Value(const char* name, std::string& v) {
    Guard(name, [&] {
        const JsonValue j = Child(name);
        if (!j) return;
        if (!j.IsString()) Throw(name, "expected a text");
        v = j.Text();
    });
    if (tape_) NoteText(FieldTape::Op::Text, name, v);
}

enum class FloatList { Ok, Shape, Range };

// Tells a wrong shape from a number too large, so the two get different messages. It may stop with
// out half filled, so callers read into a local array and copy it on success.
static FloatList ReadFloats(JsonValue j, float* out, size_t minN, size_t maxN, size_t& n) {
    if (!j.IsArray() || j.Size() < minN || j.Size() > maxN) return FloatList::Shape;
    n = j.Size();
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].IsNumber()) return FloatList::Shape;
        if (!ToFloat(j[i], out[i])) return FloatList::Range;
    }
    return FloatList::Ok;
}

void JsonReader::Floats(const char* name, JsonValue j, float* out, size_t minN, size_t maxN, size_t& n,
                        const char* shape) {
    // Throw does not return, so the cases do not run into each other.
    switch (ReadFloats(j, out, minN, maxN, n)) {
        case FloatList::Ok:
            return;
        case FloatList::Shape:
            Throw(name, shape);
        case FloatList::Range:
            Throw(name, "number out of range");
    }
}

void JsonReader::Value(const char* name, Vec2& v) {
    Guard(name, [&] {
        const JsonValue j = Child(name);
        if (!j) return;
        float f[2];
        size_t n;
        Floats(name, j, f, 2, 2, n, "expected [x, y]");
        v = {f[0], f[1]};
    });
    if (tape_) Note(FieldTape::Op::Vec2, name, v);
}

void JsonReader::Value(const char* name, Vec3& v) {
    Guard(name, [&] {
        const JsonValue j = Child(name);
        if (!j) return;
        // With [x, y] only two places are filled and z stays 0.
        float f[3] = {0, 0, 0};
        size_t n;
        Floats(name, j, f, 2, 3, n, "expected [x, y] or [x, y, z]");
        v = {f[0], f[1], f[2]};
    });
    if (tape_) Note(FieldTape::Op::Vec3, name, v);
}

void JsonReader::Value(const char* name, Quat& v) {
    Guard(name, [&] {
        const JsonValue j = Child(name);
        if (!j) return;
        float f[4] = {0, 0, 0, 0};
        size_t n;
        // A lone number is a turn about z in degrees, the short form for a flat scene.
        if (j.IsNumber()) {
            float z;
            if (!ToFloat(j, z)) Throw(name, "number out of range");
            v = Quat::Euler(0, 0, z);
            return;
        }
        Floats(name, j, f, 3, 4, n, "expected Euler degrees [x, y, z], a z angle, or [x, y, z, w]");
        // The number of entries decides: three are Euler angles, four a quaternion, which is
        // normalized so that a hand-written one still is a pure rotation.
        v = n == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat(f[0], f[1], f[2], f[3]).Normalized();
    });
    if (tape_) Note(FieldTape::Op::Quat, name, v);
}

void JsonReader::Value(const char* name, Color& v) {
    Guard(name, [&] {
        const JsonValue j = Child(name);
        if (!j) return;
        if (j.IsString()) {
            if (!Color::FromHex(j.CText(), v)) Throw(name, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return;
        }
        // Alpha keeps this 1 when only three numbers are given.
        float f[4] = {1, 1, 1, 1};
        size_t n;
        Floats(name, j, f, 3, 4, n, "expected a colour \"#rrggbb\" or [r, g, b, a]");
        v = {f[0], f[1], f[2], f[3]};
    });
    if (tape_) Note(FieldTape::Op::Color, name, v);
}

void JsonReader::Enum(const char* name, int32_t& v, std::span<const char* const> names) {
    EnumValue(name, v, names);
    if (tape_) Note(FieldTape::Op::Enum, name, v);
}

void JsonReader::EnumValue(const char* name, int32_t& v, std::span<const char* const> names) {
    const JsonValue j = Child(name);
    if (!j) return;
    // A number is taken without a check against the names. JsonWriter::Enum writes values outside
    // the list that way, so they survive saving and loading.
    if (j.IsNumber()) {
        // Number looks the key up again and finds the same member.
        Number(name, v);
        return;
    }
    // A lambda, so the list of names is built only for a message.
    auto list = [&] {
        std::string l;
        for (const char* n : names) l += (l.empty() ? "" : ", ") + std::string(n);
        return l;
    };
    if (!j.IsString()) Throw(name, "expected one of " + list() + " (or its number)");
    const std::string_view given = j.Text();
    for (size_t i = 0; i < names.size(); ++i)
        if (given == names[i]) {
            // The position in the list is the value: with names "Off", "On" the text "On" gives 1.
            v = static_cast<int32_t>(i);
            return;
        }
    Throw(name, "unknown name \"" + std::string(given) + "\"; expected one of " + list());
}

// Does not look for the object: path, slot, owner and place are queued in refs_ for the caller to
// resolve. An absent or null reference queues nothing and leaves the slot as it is.
void JsonReader::ObjectRef(const char* name, RefSlot slot) {
    const JsonValue j = Child(name);
    if (!j) {
        if (tape_) NoteText(FieldTape::Op::Ref, name, {});
        return;
    }
    if (!j.IsString()) Throw(name, "expected an object path such as \"../Pin\"");
    if (!refs_) Throw(name, "object references are not allowed here");
    refs_->push_back({slot, std::string(j.Text()), owner_, Place(name)});
    if (tape_) NoteText(FieldTape::Op::Ref, name, refs_->back().path, refs_->back().where);
}

// The result says whether a path was given; if not, path keeps its old text.
bool JsonReader::AssetPath(const char* name, std::string& path) {
    const JsonValue j = Child(name);
    if (j && !j.IsString()) Throw(name, "expected an asset path such as \"templates/Coin\"");
    if (j) path = j.Text();
    if (tape_) NoteText(FieldTape::Op::Asset, name, path);
    return static_cast<bool>(j);
}

// False means that no frame was pushed, so EndStruct must be called only after true; otherwise it
// would take away the parent's frame.
bool JsonReader::BeginStruct(const char* name) {
    const JsonValue j = Child(name);
    if (j && !j.IsObject()) Throw(name, "expected an object { ... }");
    // Noted also when the struct is absent, so that a replay gives the same answer and its caller
    // takes the same way.
    if (tape_) NoteMark(FieldTape::Op::BeginStruct, name);
    if (!j) return false;
    Frame& f = Push(j, name, -1);
    if (tracking_) {
        f.tracked = static_cast<int>(tracked_.size());
        // The used keys are filled in by EndStruct; until then they live in the frame.
        tracked_.push_back({j, Pointer(), {}});
    }
    return true;
}

void JsonReader::EndStruct() {
    // NoteMark copies found_, which still holds the outcome of the last field read.
    found_ = true;
    if (tape_) NoteMark(FieldTape::Op::EndStruct, nullptr);
    Frame& f = Top();
    // Saved before the frame is given up, since the next Push may use it again.
    if (f.tracked >= 0) tracked_[static_cast<size_t>(f.tracked)].used = f.used;
    --depth_;
}

// Leaves count as it was when the list is absent; as with structs, EndArray follows only after
// true.
bool JsonReader::BeginArray(const char* name, size_t& count) {
    const JsonValue j = Child(name);
    if (j && !j.IsArray()) Throw(name, "expected a list [ ... ]");
    if (j) count = j.Size();
    if (tape_) Note(FieldTape::Op::BeginArray, name, count);
    if (!j) return false;
    Push(j, name, -1);
    return true;
}

// The enclosing array's frame must be on top and index below its size. The new frame holds the
// element itself, so fields are then read with a null name or, for an object, by key.
void JsonReader::BeginElement(size_t index) {
    found_ = true;
    // The index goes on the tape so that a replay can check that the elements come in the same
    // order.
    if (tape_) Note(FieldTape::Op::BeginElement, nullptr, index);
    Push(Top().node[index], nullptr, static_cast<ptrdiff_t>(index));
}

void JsonReader::EndElement() {
    found_ = true;
    if (tape_) NoteMark(FieldTape::Op::EndElement, nullptr);
    --depth_;
}
void JsonReader::EndArray() {
    found_ = true;
    if (tape_) NoteMark(FieldTape::Op::EndArray, nullptr);
    --depth_;
}

// A replay must make the same calls in the same order as the recording. Names are compared by
// pointer first and by text only when the pointers differ; two null names match. Anything else
// throws FieldTapeMismatch.
const FieldTape::Entry& FieldReplay::Next(FieldTape::Op op, const char* name) {
    if (at_ >= tape_.entries.size()) throw FieldTapeMismatch{};
    const FieldTape::Entry& e = tape_.entries[at_++];
    if (e.op != op || (e.name != name && (!e.name || !name || std::strcmp(e.name, name) != 0)))
        throw FieldTapeMismatch{};
    return e;
}

template <class T>
void FieldReplay::Set(FieldTape::Op op, const char* name, T& v) {
    const FieldTape::Entry& e = Next(op, name);
    static_assert(std::is_trivially_copyable_v<T>);
    // A key absent in the recording leaves the field alone, as the first read did. Values of two
    // words lie side by side, so one copy takes both.
    if (e.present) std::memcpy(static_cast<void*>(&v), &tape_.words[e.at], sizeof(T));
}

void FieldReplay::Value(const char* name, bool& v) { Set(FieldTape::Op::Bool, name, v); }
void FieldReplay::Value(const char* name, int32_t& v) { Set(FieldTape::Op::Int32, name, v); }
void FieldReplay::Value(const char* name, int64_t& v) { Set(FieldTape::Op::Int64, name, v); }
void FieldReplay::Value(const char* name, float& v) { Set(FieldTape::Op::Float, name, v); }
void FieldReplay::Value(const char* name, double& v) { Set(FieldTape::Op::Double, name, v); }
void FieldReplay::Value(const char* name, Vec2& v) { Set(FieldTape::Op::Vec2, name, v); }
void FieldReplay::Value(const char* name, Vec3& v) { Set(FieldTape::Op::Vec3, name, v); }
void FieldReplay::Value(const char* name, Quat& v) { Set(FieldTape::Op::Quat, name, v); }
void FieldReplay::Value(const char* name, Color& v) { Set(FieldTape::Op::Color, name, v); }
void FieldReplay::Enum(const char* name, int32_t& v, std::span<const char* const>) {
    Set(FieldTape::Op::Enum, name, v);
}

void FieldReplay::Value(const char* name, std::string& v) {
    const FieldTape::Entry& e = Next(FieldTape::Op::Text, name);
    if (e.present) v = tape_.texts[e.at];
}

void FieldReplay::ObjectRef(const char* name, RefSlot slot) {
    const FieldTape::Entry& e = Next(FieldTape::Op::Ref, name);
    if (!e.present) return;
    // The recording had a list for references; without one here this reference would be lost in
    // silence.
    if (!refs_) throw FieldTapeMismatch{};
    refs_->push_back({slot, tape_.texts[e.at], owner_, tape_.texts[e.at + 1]});
}

bool FieldReplay::AssetPath(const char* name, std::string& path) {
    const FieldTape::Entry& e = Next(FieldTape::Op::Asset, name);
    if (e.present) path = tape_.texts[e.at];
    return e.present;
}

// Answers with what was recorded, so the caller enters or skips the struct just as it did then.
bool FieldReplay::BeginStruct(const char* name) { return Next(FieldTape::Op::BeginStruct, name).present; }
void FieldReplay::EndStruct() { Next(FieldTape::Op::EndStruct, nullptr); }

bool FieldReplay::BeginArray(const char* name, size_t& count) {
    const FieldTape::Entry& e = Next(FieldTape::Op::BeginArray, name);
    if (e.present) std::memcpy(&count, &tape_.words[e.at], sizeof count);
    return e.present;
}

void FieldReplay::BeginElement(size_t index) {
    const FieldTape::Entry& e = Next(FieldTape::Op::BeginElement, nullptr);
    size_t at = 0;
    std::memcpy(&at, &tape_.words[e.at], sizeof at);
    // A loop that visits the elements in another order would otherwise get values meant for a
    // different element.
    if (at != index) throw FieldTapeMismatch{};
}
void FieldReplay::EndElement() { Next(FieldTape::Op::EndElement, nullptr); }
void FieldReplay::EndArray() { Next(FieldTape::Op::EndArray, nullptr); }

// A problem the recorded read did not meet: the file's own reader reports it.
void FieldReplay::Fail(const std::string&) { throw FieldTapeMismatch{}; }
void FieldReplay::FailAt(const char*, const std::string&) { throw FieldTapeMismatch{}; }

// Calls out(key) for each key of node found in neither list, in the order of the keys' texts.
template <class Used, class Out>
static void EachUnused(JsonValue node, const Used& used, const std::vector<std::string>& ignore, Out&& out) {
    if (!node.IsObject()) return;
    std::vector<std::string> keys;
    for (size_t i = 0; i < node.Size(); ++i) {
        // Used keys are known by their position in the object, not by their text.
        if (used.Has(i)) continue;
        std::string k(node.Key(i));
        if (std::find(ignore.begin(), ignore.end(), k) != ignore.end()) continue;
        keys.push_back(std::move(k));
    }
    std::sort(keys.begin(), keys.end());
    for (const std::string& k : keys) out(k);
}

// Speaks only of the innermost frame and of the keys asked for so far, so it belongs after that
// object's fields have been read.
void JsonReader::UnknownKeys(std::vector<std::string>& out, const std::vector<std::string>& ignore) const {
    const Frame& f = Top();
    EachUnused(f.node, f.used, ignore, [&](const std::string& k) { out.push_back(k); });
}

// Begins with the current object; structs entered later are added by BeginStruct, while the frames
// around this one are not covered. A second call changes nothing.
void JsonReader::TrackUnknownKeys() {
    if (tracking_) return;
    tracking_ = true;
    Frame& f = Top();
    f.tracked = static_cast<int>(tracked_.size());
    tracked_.push_back({f.node, Pointer(), {}});
}

std::vector<UnknownDataKey> JsonReader::UnknownKeysFound() const {
    std::vector<UnknownDataKey> out;
    for (size_t i = 0; i < tracked_.size(); ++i) {
        const Tracked& t = tracked_[i];
        // An object still being read has its asked-for keys on the stack.
        const Used* used = &t.used;
        for (size_t d = 0; d < depth_; ++d)
            if (At(d).tracked == static_cast<int>(i)) used = &At(d).used;
        // Uses the list found above: the stored copy for a struct already closed, the frame's own
        // for one still open, whose stored copy is empty until EndStruct.
        EachUnused(t.node, *used, {}, [&](const std::string& k) {
            out.push_back({t.pointer.empty() ? "/" : t.pointer, k});
        });
    }
    return out;
}

// ---- writer ----

JsonWriter::JsonWriter() : FieldVisitor(Mode::Save), root_(Json::object()) {}

// Writes into the innermost open container, or the root when none is open. Without a name the
// value is appended, so that container must be a list.
void JsonWriter::Put(const char* name, Json value) {
    Json& top = stack_.empty() ? root_ : *stack_.back();
    if (name) top[name] = std::move(value);
    else top.push_back(std::move(value));
}

void JsonWriter::Enum(const char* name, int32_t& v, std::span<const char* const> names) {
    if (v >= 0 && static_cast<size_t>(v) < names.size()) Put(name, names[static_cast<size_t>(v)]);
    else Put(name, v);
}

// Four numbers, the form JsonReader takes as a quaternion; three would be read as Euler angles.
void JsonWriter::Value(const char* name, Quat& v) { Put(name, Json::array({v.x, v.y, v.z, v.w})); }

// Path from one object to another through their common ancestor ("../../Pin/Tip").
static std::string RelativePath(const GameObject* from, const GameObject* to) {
    // Collects to and its ancestors, then climbs from from until it meets one of them, adding
    // "../" per step. From A/B to A/Pin/Tip: B is not among them, A is, and the way down is
    // Pin/Tip, which gives "../Pin/Tip".
    std::vector<const Transform*> up;
    for (const Transform* t = &to->GetTransform(); t; t = t->Parent()) up.push_back(t);
    std::string prefix;
    for (const Transform* t = &from->GetTransform(); t; t = t->Parent()) {
        auto it = std::find(up.begin(), up.end(), t);
        if (it != up.end()) {
            std::string down;
            // Walks back from the common ancestor, leaving its own name out, down to the target at
            // the front.
            for (auto d = it; d != up.begin();) {
                --d;
                if (!down.empty()) down += "/";
                down += (*d)->GetGameObject()->Name();
            }
            if (prefix.empty() && down.empty()) return ".";
            // The target is an ancestor: there is no way down, so the last slash goes and "../"
            // becomes "..".
            if (down.empty()) prefix.pop_back();
            return prefix + down;
        }
        prefix += "../";
    }
    // No common ancestor: only a path from the root can name the target.
    return "/" + to->Path();
}

void JsonWriter::ObjectRef(const char* name, RefSlot slot) {
    GameObject* g = slot.current(slot.ref);
    if (!g) {
        // No target is written as null, which JsonReader::ObjectRef treats like an absent key.
        Put(name, Json(nullptr));
        return;
    }
    bool inside = false;
    if (subtree_)
        for (const Transform* t = &g->GetTransform(); t; t = t->Parent())
            if (t == &subtree_->GetTransform()) inside = true;
    // A target within the saved subtree gets a path relative to the owner, which still holds when
    // the whole subtree sits elsewhere. One outside gets its full path, marked by the leading '/'.
    Put(name, inside && owner_ ? RelativePath(owner_, g) : "/" + g->Path());
}

bool JsonWriter::AssetPath(const char* name, std::string& path) {
    Put(name, path.empty() ? Json(nullptr) : Json(path));
    // False, since a save reads no path; from JsonReader, true tells the caller that one was
    // given.
    return false;
}

// Nested values are built in place; the stack holds pointers to the node being filled, which stay
// valid because a node is only appended to while it is on top.
bool JsonWriter::BeginStruct(const char* name) {
    Put(name, Json::object());
    Json& top = stack_.empty() ? root_ : *stack_.back();
    // The value just put is found again under its key or, in a list, as the last element. The
    // stack needs the address inside the tree, not that of a copy.
    stack_.push_back(name ? &top[name] : &top.back());
    return true;
}
void JsonWriter::EndStruct() { stack_.pop_back(); }

// count is the caller's and stays untouched here; the list grows as its elements are put in.
bool JsonWriter::BeginArray(const char* name, size_t& count) {
    Put(name, Json::array());
    Json& top = stack_.empty() ? root_ : *stack_.back();
    stack_.push_back(name ? &top[name] : &top.back());
    return true;
}
void JsonWriter::EndArray() { stack_.pop_back(); }

}  // namespace hop

namespace hop {
// No asset gives an empty text, which JsonWriter::AssetPath writes as null.
std::string FieldVisitor::AssetPathOf(const Asset* a) { return a ? a->Path() : std::string(); }
}  // namespace hop
