/*
 * Checks two ways of filling a struct from JSON through its Fields method. ReadDataFile is strict:
 * one bad value fails the file with an error naming the place, while unknown keys are merely
 * listed. ReadRecordText is lenient: it drops the fields it cannot read, names them and keeps the
 * rest.
 */
#include "platform/engine/DataRead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestSupport.h"

using namespace hop;

namespace {

struct Band {
    float low = 0;
    void Fields(FieldVisitor& v) { v("low", low); }
};

// The defaults differ from the values the tests read, so a field left alone can be told from one
// that was filled.
struct Record {
    int32_t count = 7;
    bool on = false;
    std::string label = "x";
    Vec2 size{1, 1};
    Band band;
    std::vector<Band> bands;
    std::vector<int32_t> steps;
    void Fields(FieldVisitor& v) {
        v("count", count);
        v("on", on);
        v("label", label);
        v("size", size);
        v("band", band);
        v("bands", bands);
        v("steps", steps);
    }
};

// Joins place and key with a space, so a key of the root object reads "/ zz" and one in the second
// band "/bands/1 lo".
std::vector<std::string> Listed(const std::vector<UnknownDataKey>& keys) {
    std::vector<std::string> out;
    for (const UnknownDataKey& k : keys) out.push_back(k.place + " " + k.key);
    return out;
}

TEST(DataReadTest, AFileNamesItsUnknownKeysAtEveryDepthAndItsFaultsWithTheirPlace) {
    hoptest::TempDir dir;
    dir.Write("ok.json", R"({"count": 3, "zz": 1, "band": {"low": 2, "hi": 3},
        "bands": [{"low": 1}, {"lo": 1, "extra": 2}], "steps": [1, 2], "aa": {"low": 1}})");
    Record r;
    std::string error;
    std::vector<UnknownDataKey> unknown;
    // Unknown keys do not fail the read. The object under "aa" is reported once as a whole,
    // without its inner "low".
    ASSERT_TRUE(ReadDataFile(dir.File("ok.json"), r, "expected a record", error, &unknown)) << error;
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.band.low, 2);
    ASSERT_EQ(r.bands.size(), 2u);
    // An object before the ones inside it; the keys of one object in name order.
    EXPECT_EQ(Listed(unknown), (std::vector<std::string>{"/ aa", "/ zz", "/band hi", "/bands/1 extra", "/bands/1 lo"}));

    struct Case {
        const char* text;
        const char* error;  // after "FILE: "
    };
    // Syntax errors give line and column, value errors a path. In the second text the stray
    // closing brace is character 13, right after the comma.
    const Case cases[] = {
        {"[1, 2]", "expected a record"},
        {R"({"count": 1,})", "line 1, column 13: "},
        {R"({"bands": [{"low": "deep"}]})", "/bands/0/low: expected a number"},
        {R"({"count": 2.5})", "/count: expected a whole number"},
    };
    for (const Case& c : cases) {
        dir.Write("bad.json", c.text);
        Record b;
        ASSERT_FALSE(ReadDataFile(dir.File("bad.json"), b, "expected a record", error)) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test; the parser's own wording after the column is left open.
        EXPECT_EQ(error.rfind(dir.File("bad.json") + ": " + c.error, 0), 0u) << error;
    }
    ASSERT_FALSE(ReadDataFile(dir.File("none.json"), r, "expected a record", error));
    EXPECT_NE(error.find("none.json: cannot be read"), std::string::npos) << error;
}

TEST(DataReadTest, ARecordLosesOnlyTheFieldsThatCannotBeRead) {
    struct Case {
        const char* text;
        std::vector<std::string> bad;
    };
    // Each listed field breaks one rule: 3.0 is not accepted as a whole number, 1 is no bool, null
    // is no string, 1e39 exceeds a float, 3000000000 exceeds int32_t and [2] is one number short
    // for a Vec2.
    const Case cases[] = {
        {R"({"count": 3, "on": true, "label": "y", "size": [2, 2]})", {}},
        {R"({"count": "3", "on": true, "label": "y", "size": [2, 2]})", {"count"}},
        {R"({"count": 3.0, "on": 1, "label": "y", "size": [2, 2]})", {"count", "on"}},
        {R"({"count": 3, "on": true, "label": null, "size": [2, 1e39]})", {"label", "size"}},
        {R"({"count": 3000000000, "on": true, "label": "y", "size": [2]})", {"count", "size"}},
    };
    for (const Case& c : cases) {
        Record r;
        std::vector<std::string> bad;
        ASSERT_TRUE(ReadRecordText(c.text, r, bad)) << c.text;
        EXPECT_EQ(bad, c.bad) << c.text;
        auto lost = [&](const char* name) { return std::find(bad.begin(), bad.end(), name) != bad.end(); };
        // A lost field must still hold its default from Record, and its neighbours must have been
        // read all the same.
        EXPECT_EQ(r.count, lost("count") ? 7 : 3) << c.text;
        EXPECT_EQ(r.on, !lost("on")) << c.text;
        EXPECT_EQ(r.label, lost("label") ? "x" : "y") << c.text;
        EXPECT_EQ(r.size, lost("size") ? (Vec2{1, 1}) : (Vec2{2, 2})) << c.text;
    }
    // Here the whole record is refused: the text does not parse, its root is not an object, or a
    // nested struct is given a number.
    for (const char* text : {"", "{", "null", "[1]", R"({"band": 3})"}) {
        Record r;
        std::vector<std::string> bad;
        EXPECT_FALSE(ReadRecordText(text, r, bad)) << text;
    }
}

}  // namespace
