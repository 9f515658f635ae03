/*
 * Checks the path from JSON text to C++ structs and back. ParseJson turns text into a JsonDoc, a
 * JsonReader on its root fills a struct through the struct's Fields method, and a JsonWriter
 * passed to the same Fields builds the JSON again. Bad text comes back as false with a message
 * giving line and column; a bad value in well-formed text is thrown as a DataError giving the file
 * and a JSON pointer. The parser's results are also compared with those of nlohmann's own parser.
 */
#include "platform/engine/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using namespace hop;

namespace {

// Serves both as a nested object and as a list element. Its high starts at 1, not 0, so a test can
// tell a kept default from a zeroed member.
struct Range {
    float low = 0, high = 1;
    // The one list of keys for both directions: a reader writes through these references and a
    // writer reads from them, so a member left out here is neither loaded nor saved.
    void Fields(FieldVisitor& v) {
        v("low", low);
        v("high", high);
    }
};

enum class Shape { Circle, Box };
// Must stay in the order of the enumerators, since the index in the table is the enum's number: 1
// is Box.
constexpr const char* kShapeNames[] = {"Circle", "Box"};
// The argument's value is unused; its type picks the overload that belongs to the enum.
constexpr std::span<const char* const> EnumNames(Shape) { return kShapeNames; }

// Holds the kinds of field the tests read and write. Several defaults are not zero (count 7, power
// 1.5, label "x"), which shows whether a missing key left the member alone or cleared it.
struct Settings {
    bool on = false;
    int32_t count = 7;
    int64_t big = 0;
    float power = 1.5f;
    double exact = 0;
    std::string label = "x";
    Vec2 size;
    Vec3 at;
    Quat turn;
    Color tint;
    Shape shape = Shape::Circle;
    Range range;
    std::vector<int32_t> steps;
    std::vector<Range> bands;
    void Fields(FieldVisitor& v) {
        v("on", on);
        v("count", count);
        v("big", big);
        v("power", power);
        v("exact", exact);
        v("label", label);
        v("size", size);
        v("at", at);
        v("turn", turn);
        v("tint", tint);
        v("shape", shape);
        v("range", range);
        v("steps", steps);
        v("bands", bands);
    }
};

// For texts that are meant to parse. EXPECT is used because a function that returns a value cannot
// hold an ASSERT, so after a failure the test goes on with whatever document is left.
JsonDoc Parse(const std::string& text) {
    JsonDoc j;
    std::string error;
    EXPECT_TRUE(ParseJson(text, j, error)) << error;
    return j;
}

// The reader's message for text, "" when it reads.
template <class T>
std::string ReadError(const std::string& text, T& s) {
    JsonDoc j = Parse(text);
    try {
        JsonReader r(j.Root(), "Level.json");
        // The exception leaves Fields at the first bad value, so the fields after it are not
        // visited and one call yields at most one message.
        s.Fields(r);
    } catch (const DataError& e) {
        return e.what();
    }
    return "";
}

TEST(JsonTest, ReadsEveryKindOfFieldAndKeepsDefaultsForMissingOnes) {
    Settings s;
    // The key "count" is left out and "power" is null, the two ways a field can keep its default.
    // The keys are also in another order than Fields asks for them, which must not matter.
    ASSERT_EQ(ReadError(R"({"on": true, "big": 5000000000, "exact": 0.1, "label": "Saw", "size": [1, 2],
        "at": [3, 4], "turn": 90, "tint": "#ff000080", "shape": 1, "range": {"high": 5},
        "steps": [1, 2, 3], "bands": [{"low": 2}, {}], "power": null})",
                        s),
              "");
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.count, 7) << "missing keeps its default";
    EXPECT_EQ(s.power, 1.5f) << "null keeps its default";
    // Five thousand million does not fit 32 bits, so this fails if the value passes through an
    // int32_t on the way.
    EXPECT_EQ(s.big, 5000000000);
    EXPECT_EQ(s.exact, 0.1);
    EXPECT_EQ(s.label, "Saw");
    EXPECT_EQ(s.size, (Vec2{1, 2}));
    EXPECT_EQ(s.at, (Vec3{3, 4, 0})) << "two numbers are x and y";
    EXPECT_NEAR(s.turn.EulerAngles().z, 90, 1e-3f) << "a single number is the z angle";
    // The last two digits are alpha: hex 80 is 128, hence 128 / 255 and not exactly one half.
    EXPECT_EQ(s.tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(s.shape, Shape::Box);
    // The object gave just "high", so low keeps the default of Range; in the same way the empty
    // second band below keeps high at 1.
    EXPECT_EQ(s.range.low, 0);
    EXPECT_EQ(s.range.high, 5);
    EXPECT_EQ(s.steps, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_EQ(s.bands.size(), 2u);
    EXPECT_EQ(s.bands[0].low, 2);
    EXPECT_EQ(s.bands[1].high, 1);
}

// Every error names the file and the JSON pointer of the bad value, then says what was expected.
TEST(JsonTest, WrongValuesAreErrorsNamingThePlace) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The range cases sit just past a limit: -2147483649 is one below the lowest int32_t, and
    // 2147483648.0 is one above the highest, written with a fraction point, so it is whole but
    // still too large. 18446744073709551615 fits an unsigned 64-bit number but not a signed one,
    // and 1e39 is beyond the largest float, about 3.4e38. A wrong tint has two messages, one for a
    // text and one for a list. List elements appear in the pointer by index from 0, as in
    // /steps/2.
    const Case cases[] = {
        {R"({"on": 1})", "Level.json: /on: expected true or false"},
        {R"({"count": "3"})", "Level.json: /count: expected a number"},
        {R"({"count": 2.5})", "Level.json: /count: expected a whole number"},
        {R"({"count": 3000000000})", "Level.json: /count: number out of range"},
        {R"({"count": -2147483649})", "Level.json: /count: number out of range"},
        {R"({"count": 2147483648.0})", "Level.json: /count: number out of range"},
        {R"({"big": 1e19})", "Level.json: /big: number out of range"},
        {R"({"big": 18446744073709551615})", "Level.json: /big: number out of range"},
        {R"({"power": 1e39})", "Level.json: /power: number out of range"},
        {R"({"label": 4})", "Level.json: /label: expected a text"},
        {R"({"size": [1]})", "Level.json: /size: expected [x, y]"},
        {R"({"at": [1, 2, 3, 4]})", "Level.json: /at: expected [x, y] or [x, y, z]"},
        {R"({"at": [1, "2"]})", "Level.json: /at: expected [x, y] or [x, y, z]"},
        {R"({"at": [1, 1e39]})", "Level.json: /at: number out of range"},
        {R"({"turn": [1, 2]})", "Level.json: /turn: expected Euler degrees [x, y, z], a z angle, or [x, y, z, w]"},
        {R"({"tint": "#ff00"})", "Level.json: /tint: expected a colour \"#rrggbb\" or \"#rrggbbaa\""},
        {R"({"tint": [1, 0]})", "Level.json: /tint: expected a colour \"#rrggbb\" or [r, g, b, a]"},
        {R"({"range": [0, 1]})", "Level.json: /range: expected an object { ... }"},
        {R"({"range": {"high": true}})", "Level.json: /range/high: expected a number"},
        {R"({"steps": 3})", "Level.json: /steps: expected a list [ ... ]"},
        {R"({"steps": [1, 2, 0.5]})", "Level.json: /steps/2: expected a whole number"},
        {R"({"bands": [{}, {"low": "a"}]})", "Level.json: /bands/1/low: expected a number"},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that nothing read by an earlier case carries over.
        Settings s;
        EXPECT_EQ(ReadError(c.text, s), c.error) << c.text;
    }
}

TEST(JsonTest, KeysNoFieldAskedForAreReported) {
    JsonDoc j = Parse(R"({"count": 1, "cuont": 2, "type": "Saw", "range": {"hgih": 1}})");
    JsonReader r(j.Root(), "f");
    Settings s;
    s.Fields(r);
    std::vector<std::string> unknown;
    // Must come after Fields, which is what tells the reader the known keys. The list passed in
    // names keys that are handled elsewhere, so "type" is not reported; "hgih" sits inside range
    // and is not reported by this outer reader.
    r.UnknownKeys(unknown, {"type"});
    EXPECT_EQ(unknown, std::vector<std::string>{"cuont"}) << "nested objects are their own readers' business";
}

// Object references need a place to be recorded; without one they are an error, not silently dropped.
TEST(JsonTest, ObjectReferencesAreRecordedOrRefused) {
    struct Holder {
        Ref<GameObject> target;
        void Fields(FieldVisitor& v) { v("target", target); }
    } h;
    JsonDoc j = Parse(R"({"target": "../Pin"})");
    std::vector<PendingRef> refs;
    // With a list to write to, the reader notes the path as it is written, together with its
    // place, and looks nothing up: this test has no scene in which "../Pin" could be found.
    JsonReader withRefs(j.Root(), "t.json", &refs);
    h.Fields(withRefs);
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].path, "../Pin");
    EXPECT_EQ(refs[0].where, "t.json: /target");

    JsonReader without(j.Root(), "t.json");
    std::string error;
    try {
        h.Fields(without);
    } catch (const DataError& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "t.json: /target: object references are not allowed here");
}

TEST(JsonTest, ParseErrorsGiveLineAndColumn) {
    struct Case {
        const char* text;
        const char* start;  // how the error begins
    };
    // Columns count from 1. In the third line of the first text the brace follows two spaces, the
    // key, the colon and a space, which makes it column 8. A text that stops early is reported one
    // past its last character, so the five characters of "[1, 2" give column 6. A number that
    // overflows is reported where it starts.
    const Case cases[] = {
        {"{\n  \"a\": 1,\n  \"b\": }", "line 3, column 8: "},
        {"[1, 2", "line 1, column 6: "},
        {"", "line 1, column 1: "},
        {"{\"a\": 1e400}", "line 1, column 7: number overflow"},
    };
    for (const Case& c : cases) {
        // Starts as a number, so that null afterwards proves the failed parse cleared it.
        Json j = 5;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, j, error)) << c.text;
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << error;
        EXPECT_TRUE(j.is_null()) << "a failed parse leaves nothing half-read";
    }
}

// The document holds what nlohmann's own parser makes of the same text: the same kind of number
// (whole numbers that fit 64 bits stay whole), the same decoded texts, the last of a repeated key.
TEST(JsonTest, ParsesAsNlohmannDoes) {
    // The second text holds the 64-bit limits and their neighbours: 18446744073709551615 and
    // -9223372036854775808 stay whole, while the numbers one beyond them become floating point. In
    // the first, 5 and 5.0 must stay different kinds, -0.0 keeps its sign and 1e-400 is too small
    // for a double but is no error. The fifth begins with a UTF-8 byte order mark, which is
    // skipped.
    const char* const texts[] = {
        R"({"a": 5, "b": -5, "c": 5.0, "d": -0, "e": -0.0, "f": 1E2, "g": 0.1, "h": 1e-400, "i": 2.5e-308})",
        R"([18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
        R"(["", "a\"b\\c\/d\b\f\n\r\t", "\u00e9\u20AC\ud83d\ude00", "é€😀", "nul\u0000in"])",
        R"({"k": 1, "k": [2], "other": {"k": null, "k": true}})",
        "\xEF\xBB\xBF {\"bom\": [true, false, null, {}, []]} \n",
        " 3 ",
        R"([[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]])",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        JsonDoc doc;
        std::string error;
        ASSERT_TRUE(ParseJson(text, doc, error)) << error;
        // Comparing dumps also compares the kind of number, which == would not: nlohmann holds 5
        // and 5.0 equal but writes them differently.
        EXPECT_EQ(ToJson(doc.Root()).dump(), Json::parse(text).dump());
        JsonDoc back;
        // Goes the other way as well: a document built from a Json tree must hold the same as one
        // parsed from text.
        FromJson(ToJson(doc.Root()), back);
        EXPECT_EQ(ToJson(back.Root()).dump(), Json::parse(text).dump());
    }
}

// Texts are scanned several characters at a time: whatever ends a plain run is found at every place
// of a long text, and the text ends where its closing quote is.
TEST(JsonTest, ATextsEscapesAndEndsAreFoundAtEveryPlace) {
    const char* const marks[] = {"\\\"", "\\n", "\\u00e9", "\xC3\xA9", "\"", "\x7F"};
    // Twenty places cover every offset within a step of 8 or 16 bytes, and the filler after the
    // mark shrinks as the filler before it grows.
    for (size_t at = 0; at < 20; ++at) {
        for (const char* mark : marks) {
            const std::string text = "[\"" + std::string(at, 'a') + mark + std::string(19 - at, 'b') + "\", \"c\"]";
            SCOPED_TRACE(text);
            JsonDoc doc;
            std::string error;
            if (std::string_view(mark) == "\"") {
                EXPECT_FALSE(ParseJson(text, doc, error));
                // The opening bracket and quote take columns 1 and 2, the filler the next ones,
                // and the early closing quote column at + 3. The character after it is the
                // unexpected one: with at = 0 that is column 4.
                EXPECT_EQ(error.rfind("line 1, column " + std::to_string(at + 4) + ": unexpected ", 0), 0u) << error;
                continue;
            }
            ASSERT_TRUE(ParseJson(text, doc, error)) << error;
            EXPECT_EQ(ToJson(doc.Root()).dump(), Json::parse(text).dump());
        }
        // There is no bracket here, so the tab stands at column at + 2. The unclosed text further
        // down is reported at its opening quote instead, column 1 however long it is.
        const std::string tab = "\"" + std::string(at, 'a') + "\t\"";
        JsonDoc doc;
        std::string error;
        EXPECT_FALSE(ParseJson(tab, doc, error));
        EXPECT_EQ(error.rfind("line 1, column " + std::to_string(at + 2) + ": control character byte 0x09", 0), 0u)
            << error;
        const std::string open = "\"" + std::string(at, 'a');
        EXPECT_FALSE(ParseJson(open, doc, error));
        EXPECT_EQ(error.rfind("line 1, column 1: a text that never ends", 0), 0u) << error;
    }
}

TEST(JsonTest, AnObjectKeepsItsKeysInFileOrderAndARepeatedKeyAtItsFirstPlace) {
    JsonDoc doc = Parse(R"({"z": 1, "a": 2, "z": 3, "m": "x\u0000y"})");
    const JsonValue root = doc.Root();
    // Four pairs make three entries: the second "z" replaces the value of the first, giving 3, but
    // stays at index 0.
    ASSERT_EQ(root.Size(), 3u);
    EXPECT_EQ(root.Key(0), "z");
    EXPECT_EQ(root[0].Unsigned(), 3u);
    EXPECT_EQ(root.Key(1), "a");
    EXPECT_EQ(root.Key(2), "m");
    // The length is given because a string_view made from the literal alone would end at the zero
    // byte.
    EXPECT_EQ(root.Find("m").Text(), std::string_view("x\0y", 3));
    EXPECT_FALSE(root.Find("y"));
    EXPECT_FALSE(root[1].Find("a")) << "a number has no keys";
}

TEST(JsonTest, BrokenTextsAreRefusedAtTheirPlaceWithTheReason) {
    struct Case {
        std::string text;
        const char* error;
        bool nlohmannToo = true;  // nlohmann's parser refuses it as well
    };
    const Case cases[] = {
        {"[1 2]", "line 1, column 4: unexpected '2'; expected ',' or ']'"},
        {"{\"a\" 1}", "line 1, column 6: unexpected '1'; expected ':' after the key"},
        {"{a: 1}", "line 1, column 2: unexpected 'a'; expected a key in quotes"},
        {"[1,]", "line 1, column 4: unexpected ']'; expected a value"},
        {"[tru]", "line 1, column 2: invalid literal; expected true, false or null"},
        {"01", "line 1, column 2: unexpected '1' after the end of the value"},
        {"[1.]", "line 1, column 2: invalid number; expected a digit after '.'"},
        {"[-]", "line 1, column 2: invalid number; expected a digit after '-'"},
        {"[2e+]", "line 1, column 2: invalid number; expected a digit in the exponent"},
        {"[-1e400]", "line 1, column 2: number overflow parsing '-1e400'"},
        {"\n  \"abc", "line 2, column 3: a text that never ends"},
        {"\"a\tb\"", "line 1, column 3: control character byte 0x09 in a text"},
        {"\"a\\qb\"", "line 1, column 3: unknown escape '\\q'"},
        {"\"\\u12G4\"", "line 1, column 2: \\u escape without four hex digits"},
        {"\"\\udc00\"", "line 1, column 2: \\u escape of a low surrogate"},
        {"\"\\ud800x\"", "line 1, column 2: \\u escape of a high surrogate without a low one"},
        {"\"\\ud800\\u0041\"", "line 1, column 8: \\u escape of a high surrogate without a low one"},
        {"\"a\xC3(\"", "line 1, column 3: ill-formed UTF-8 byte 0xC3"},
        {"\"\xED\xA0\x80\"", "line 1, column 2: ill-formed UTF-8 byte 0xED"},      // a surrogate written out
        {"\"\xF4\x90\x80\x80\"", "line 1, column 2: ill-formed UTF-8 byte 0xF4"},  // beyond U+10FFFF
        {"[1] x", "line 1, column 5: unexpected 'x' after the end of the value"},
        {"{\"a\": 1", "line 1, column 8: unexpected end of the text; expected ',' or '}'"},
        {"\x01", "line 1, column 1: unexpected byte 0x01; expected a value"},
        {std::string(600, '[') + std::string(600, ']'), "line 1, column 513: lists and objects nested deeper than 512",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonDoc doc;
        std::string error;
        EXPECT_FALSE(ParseJson(c.text, doc, error));
        // Compares the beginning alone, so a message may go on after the expected part.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        EXPECT_FALSE(doc.Root()) << "a failed parse leaves nothing half-read";
        if (c.nlohmannToo) {
            EXPECT_THROW(Json::parse(c.text), Json::exception);
        }
    }
}

TEST(JsonTest, LoadingAFileNamesItInEveryError) {
    hoptest::TempDir dir;
    // Cut short inside the literal, so the file can be read but not parsed; the three kinds of
    // failure below are bad content, no such file, and a path that is a folder.
    dir.Write("bad.json", "{\"a\": tru}");
    dir.Write("good.json", "{\"a\": true}");
    Json j;
    std::string error;
    EXPECT_TRUE(LoadJsonFile(dir.File("good.json"), j, error));
    EXPECT_EQ(j["a"], true);
    EXPECT_FALSE(LoadJsonFile(dir.File("bad.json"), j, error));
    EXPECT_EQ(error.rfind(dir.File("bad.json") + ": line 1, column ", 0), 0u) << error;
    EXPECT_FALSE(LoadJsonFile(dir.File("none.json"), j, error));
    EXPECT_EQ(error, dir.File("none.json") + ": cannot be read (No such file or directory)");
    EXPECT_FALSE(LoadJsonFile(dir.Path(), j, error));
    EXPECT_EQ(error, dir.Path() + ": cannot be read (a folder, not a file)");
}

// What the writer makes, the reader reads back to the same values.
TEST(JsonTest, WrittenSettingsReadBackTheSame) {
    // The values differ from the defaults, such as count -3 against 7, so a field lost in writing
    // or reading would show. 0.1f and 1.0 / 3 have no exact decimal form and are compared exactly,
    // which needs enough digits in the written text.
    Settings out;
    out.on = true;
    out.count = -3;
    out.big = -5000000000;
    out.power = 0.1f;
    out.exact = 1.0 / 3;
    out.label = "a \"quoted\" name";
    out.size = {1.5f, -2};
    out.at = {1, 2, 3};
    out.turn = Quat::Euler(10, 20, 30);
    out.tint = {0.25f, 0.5f, 0.75f, 1};
    out.shape = Shape::Box;
    out.range = {-1, 4};
    out.steps = {5, 6};
    out.bands = {{1, 2}, {3, 4}};
    JsonWriter w;
    out.Fields(w);
    // Goes through real text and not straight from the writer's tree, so escaping the quotes in
    // label and printing the numbers are tested too.
    JsonDoc text = Parse(w.Result().dump());
    Settings in;
    JsonReader r(text.Root(), "round trip");
    in.Fields(r);
    EXPECT_EQ(in.on, out.on);
    EXPECT_EQ(in.count, out.count);
    EXPECT_EQ(in.big, out.big);
    EXPECT_EQ(in.power, out.power);
    EXPECT_EQ(in.exact, out.exact);
    EXPECT_EQ(in.label, out.label);
    EXPECT_EQ(in.size, out.size);
    EXPECT_EQ(in.at, out.at);
    // Compared by angle, since a rotation may come back with slightly different components or with
    // all four signs turned.
    EXPECT_NEAR(Quat::Angle(in.turn, out.turn), 0, 1e-3f);
    EXPECT_EQ(in.tint, out.tint);
    EXPECT_EQ(in.shape, out.shape);
    EXPECT_EQ(in.range.low, -1);
    EXPECT_EQ(in.range.high, 4);
    EXPECT_EQ(in.steps, out.steps);
    ASSERT_EQ(in.bands.size(), 2u);
    EXPECT_EQ(in.bands[1].low, 3);
}

// The fixed underlying type makes any int32_t a valid value of the enum, so the numbers 7 and 9
// used below can be held without having a name.
enum class Shade : int32_t { Light, Dark, Clear };
constexpr const char* kShadeNames[] = {"Light", "Dark", "Clear"};
// The check is told the last enumerator, so a value added after Clear has to take its place here.
static_assert(NamesEveryValue(kShadeNames, Shade::Clear));
constexpr std::span<const char* const> EnumNames(Shade) { return kShadeNames; }

struct Paint {
    Shade shade = Shade::Light;
    std::vector<Shade> layers;
    void Fields(FieldVisitor& v) {
        v("shade", shade);
        v("layers", layers);
    }
};

TEST(JsonTest, AnEnumIsReadByItsExactNameOrByItsNumber) {
    struct Case {
        const char* text;
        int32_t shade;      // expected value when it reads
        const char* error;  // expected part of the message when it does not
    };
    const Case cases[] = {
        {R"({"shade": "Dark"})", 1, nullptr},
        {R"({"shade": 2})", 2, nullptr},
        {R"({})", 0, nullptr},               // missing: the default stays
        {R"({"shade": null})", 0, nullptr},  // as missing
        {R"({"shade": 7})", 7, nullptr},     // a number without a name is kept for the caller to judge
        {R"({"shade": "dark"})", 0, "Level.json: /shade: unknown name \"dark\"; expected one of Light, Dark, Clear"},
        {R"({"shade": "Dark "})", 0, "unknown name \"Dark \""},
        {R"({"shade": ""})", 0, "unknown name \"\""},
        {R"({"shade": true})", 0, "Level.json: /shade: expected one of Light, Dark, Clear (or its number)"},
        {R"({"shade": ["Dark"]})", 0, "/shade: expected one of Light, Dark, Clear (or its number)"},
        {R"({"shade": 1.5})", 0, "/shade: expected a whole number"},
        {R"({"shade": 3e9})", 0, "/shade: number out of range"},
        {R"({"layers": ["Clear", 0, "Drak"]})", 0, "/layers/2: unknown name \"Drak\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Paint p;
        const std::string error = ReadError(c.text, p);
        // A case with an error looks for its text anywhere in the message, as some give just a
        // part of it; one without also checks the number that was read.
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(static_cast<int32_t>(p.shade), c.shade);
        }
    }
}

TEST(JsonTest, AWrittenEnumIsItsNameAndReadsBackTheSame) {
    Paint p;
    p.shade = Shade::Clear;
    // 9 has no name, so it is written as a number between two names, and reading must bring it
    // back as 9.
    p.layers = {Shade::Dark, static_cast<Shade>(9), Shade::Light};
    JsonWriter w;
    p.Fields(w);
    // The keys come out sorted, layers before shade, although Fields visits shade first.
    EXPECT_EQ(w.Result().dump(), R"({"layers":["Dark",9,"Light"],"shade":"Clear"})");

    Paint back;
    EXPECT_EQ(ReadError(w.Result().dump(), back), "");
    EXPECT_EQ(back.shade, p.shade);
    EXPECT_EQ(back.layers, p.layers);
}

}  // namespace
