/*
 * Checks the text and list helpers: a cache of number texts, a shared string builder, and
 * functions for letter case, paths, word replacement, truncation and list clean-up. The cache and
 * the builder are static and shared by the whole program, so their tests empty them before and
 * after use. Strings are UTF-8, and several cases use letters of more than one byte to show that
 * the helpers work on characters, not bytes. Most of the other checks are tables of inputs and
 * expected results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "foundation/CSharpExt.h"
#include "foundation/SB.h"
#include "foundation/StringCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "support/TestSupport.h"

using namespace Utility;

namespace {

TEST(StringCacheTest, SameTextObjectPerValueUntilPurged) {
    StringCache::PurgeCache();
    const std::string& seven = StringCache::CachedString(7);
    EXPECT_EQ(seven, "7");
    EXPECT_EQ(&StringCache::CachedString(7), &seven);
    EXPECT_EQ(&StringCache::CachedString(int64_t{7}), &seven) << "int and long share the map";
    EXPECT_EQ(StringCache::CachedString(int64_t{-9000000000}), "-9000000000");
    // The int 7 and the 64-bit 7 share one entry, so these two are 7 and -9000000000.
    EXPECT_EQ(StringCache::Cache.size(), 2u);
    // Purging drops the stored texts, so the reference seven isn't read after this point.
    StringCache::PurgeCache();
    EXPECT_TRUE(StringCache::Cache.empty());
    EXPECT_EQ(StringCache::CachedString(7), "7");
    EXPECT_EQ(StringCache::CachedString(true), "true");
    EXPECT_EQ(StringCache::CachedString(false), "false");
    EXPECT_EQ(StringCache::Cache.size(), 1u) << "booleans are not stored";
    StringCache::PurgeCache();
}

TEST(StringCacheTest, MemoryEstimateCountsUtf16CodeUnits) {
    StringCache::PurgeCache();
    StringCache::CachedString(12345);             // 5 units
    // Numbers yield plain ASCII texts, so the multi-byte texts are put into the map directly.
    StringCache::Cache[1] = "\xC3\xA9t\xC3\xA9";  // "été": 3 units in 5 bytes
    StringCache::Cache[2] = "\xF0\x9F\x8E\x88";   // one balloon: a surrogate pair, 2 units
    // The estimate counts 4 bytes per entry and 2 per code unit: 12 + 20 = 32.
    EXPECT_EQ(StringCache::CalculateMemory(), 3 * 4 + 2 * (5 + 3 + 2));
    StringCache::PurgeCache();
    EXPECT_EQ(StringCache::CalculateMemory(), 0);
}

// A counter that runs through ever new values (the coin balance over a long session) must not grow
// the cache without end; a text just handed out keeps its address while the cache turns over.
TEST(StringCacheTest, StaysBoundedAndKeepsRecentTextsInPlace) {
    StringCache::PurgeCache();
    constexpr int64_t kGeneration = static_cast<int64_t>(StringCache::kGeneration);
    const std::string* held = &StringCache::CachedString(int64_t{-1});
    for (int64_t v = 0; v < 100'000; ++v) {
        const std::string& text = StringCache::CachedString(v);
        ASSERT_EQ(text, std::to_string(v));
        // Asking for -1 again once per kGeneration values is what keeps it alive; with longer gaps
        // its address would no longer be guaranteed.
        if (v % kGeneration == kGeneration - 2) {
            // At most kGeneration other values asked since held was: still the same object, which moves back
            // to the newer generation.
            ASSERT_EQ(&StringCache::CachedString(-1), held) << v;
            ASSERT_EQ(*held, "-1");
        }
    }
    EXPECT_LE(StringCache::Cache.size(), StringCache::kGeneration);
    // The bound allows for two generations of entries, and the longest text, such as "99999", has
    // 5 units, which makes 4 + 2 * 5 = 14 bytes per entry.
    EXPECT_LE(StringCache::CalculateMemory(), 2 * kGeneration * (4 + 2 * 5));
    StringCache::PurgeCache();
    EXPECT_EQ(StringCache::CalculateMemory(), 0);
}

TEST(SBTest, SharedBuilder) {
    SB::Clear();
    SB::AppendNew("score ");
    SB::Append(1.5f);
    SB::Append(' ');
    SB::Append("x");
    EXPECT_EQ(SB::GetString(), "score 1.5 x");
    // GetString left the content in place, so the same text is returned once more before the
    // builder is emptied.
    EXPECT_EQ(SB::ToStringClear(), "score 1.5 x");
    EXPECT_EQ(SB::GetString(), "");
    SB::Append("old");
    // AppendNew discards what is there before it appends, so "old" is gone.
    SB::AppendNew(0.1f);
    EXPECT_EQ(SB::StringBuilder(), "0.1");
    SB::Clear();
}

struct CaseChange {
    std::string in, lower, upper;
};

TEST(CSharpExtTest, FirstLetterCaseOnCodePoints) {
    // The malformed case splits its literals because a, b and c are hex digits and would otherwise
    // be read as part of the \xFF escape.
    const CaseChange cases[] = {
        {"", "", ""},
        {"Hello", "hello", "Hello"},
        {"hello", "hello", "Hello"},
        {"7up", "7up", "7up"},
        {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // Été / été
        {"\xD0\xB4\xD0\xB0", "\xD0\xB4\xD0\xB0", "\xD0\x94\xD0\xB0"},     // да / Да
        {"\xF0\x9F\x8E\x88x", "\xF0\x9F\x8E\x88x", "\xF0\x9F\x8E\x88x"},  // not a letter
        {"\xFF"
         "abc",
         "\xFF"
         "abc",
         "\xFF"
         "abc"},  // malformed: left alone
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.in);
        EXPECT_EQ(CSharpExt::ToLowerFirstChar(tc.in), tc.lower);
        EXPECT_EQ(CSharpExt::ToUpperFirstChar(tc.in), tc.upper);
    }
}

TEST(CSharpExtTest, IsAllLettersAndNullEmpty) {
    // An empty text contains no character that isn't a letter, so it passes.
    EXPECT_TRUE(CSharpExt::IsAllLetters(""));
    EXPECT_TRUE(CSharpExt::IsAllLetters("abcXYZ"));
    EXPECT_TRUE(CSharpExt::IsAllLetters("\xC3\xA9t\xC3\xA9\xD0\x94"));
    EXPECT_FALSE(CSharpExt::IsAllLetters("ab1"));
    EXPECT_FALSE(CSharpExt::IsAllLetters("a b"));
    EXPECT_TRUE(CSharpExt::NullEmpty(static_cast<const char*>(nullptr)));
    EXPECT_TRUE(CSharpExt::NullEmpty(""));
    EXPECT_TRUE(CSharpExt::NullEmpty(std::string()));
    EXPECT_FALSE(CSharpExt::NullEmpty(" "));
}

TEST(CSharpExtTest, GetRightPartOfPath) {
    // The result runs from the first segment equal to part up to, but not including, the last
    // segment of the path. A match on the last segment therefore gives an empty text, while no
    // match gives nullopt. In "a/b/a/c" the first "a" counts, which leaves "b/a" once it is
    // excluded.
    const struct {
        const char* path;
        const char* part;
        bool exclude;
        std::optional<std::string> want;
    } cases[] = {
        {"Assets/Levels/Pack/Level_1", "Levels", false, "Levels/Pack"},
        {"Assets/Levels/Pack/Level_1", "Levels", true, "Pack"},
        {"Assets/Levels/Pack/Level_1", "Assets", false, "Assets/Levels/Pack"},
        {"Assets/Levels/Pack/Level_1", "Level_1", false, ""},
        {"Assets/Levels/Pack/Level_1", "Level_1", true, ""},
        {"Assets/Levels/Pack/Level_1", "Missing", false, std::nullopt},
        {"a//b/c", "a", false, "a//b"},
        {"a/b/a/c", "a", true, "b/a"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.path << " " << tc.part << " " << tc.exclude);
        EXPECT_EQ(CSharpExt::GetRightPartOfPath(tc.path, tc.part, tc.exclude), tc.want);
    }
}

TEST(CSharpExtTest, ReplaceWholeWordOutsideSpriteTags) {
    // The word is matched as a pattern between word boundaries, so "coins" stays as it is. In the
    // replacement, $& stands for the matched text. Text between sprite tags is left alone, but a
    // word directly after the closing tag is replaced.
    const struct {
        const char* text;
        const char* word;
        const char* repl;
        RegexOptions options;
        const char* want;
    } cases[] = {
        {"coin coins coin", "coin", "gem", RegexOptions::None, "gem coins gem"},
        {"Coin coin", "coin", "gem", RegexOptions::None, "Coin gem"},
        {"Coin coin", "coin", "gem", RegexOptions::IgnoreCase, "gem gem"},
        {"get <sprite>coin</sprite> coin", "coin", "gem", RegexOptions::None, "get <sprite>coin</sprite> gem"},
        {"<sprite>a coin b</sprite>", "coin", "gem", RegexOptions::None, "<sprite>a coin b</sprite>"},
        {"<sprite>x</sprite>coin<b>", "coin", "gem", RegexOptions::None, "<sprite>x</sprite>gem<b>"},
        {"<SPRITE>coin</SPRITE>", "coin", "gem", RegexOptions::IgnoreCase, "<SPRITE>coin</SPRITE>"},
        {"caf\xC3\xA9 caf", "caf", "bar", RegexOptions::None, "caf\xC3\xA9 bar"},  // \b knows é is a letter
        {"x1 x2 y3", "x\\d", "[$&]", RegexOptions::None, "[x1] [x2] y3"},          // the word is a pattern
        {"no match", "coin", "gem", RegexOptions::None, "no match"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.text);
        EXPECT_EQ(CSharpExt::ReplaceWholeWord(tc.text, tc.word, tc.repl, tc.options), tc.want);
    }
}

TEST(CSharpExtTest, Truncate) {
    EXPECT_FLOAT_EQ(CSharpExt::Truncate(1.239f, 2), 1.23f);
    // Digits are cut off towards zero; rounding down would give -1.24 here.
    EXPECT_FLOAT_EQ(CSharpExt::Truncate(-1.239f, 2), -1.23f);
    EXPECT_FLOAT_EQ(CSharpExt::Truncate(5.99f, 0), 5.0f);
    EXPECT_FLOAT_EQ(CSharpExt::Truncate(0.5f, 3), 0.5f);
}

TEST(CSharpExtTest, NextDoubleScalesTheGenerator) {
    CRandom a(3), b(3);
    const double v = CSharpExt::NextDouble(a, -2.0, 6.0);
    // Equal seeds make both generators return the same number, which is stretched by the width of
    // the range, 6 - (-2) = 8, and shifted by its lower end.
    EXPECT_EQ(v, 8.0 * b.NextDouble() - 2.0);
}

TEST(CSharpExtTest, RemoveDuplicatesAndNullEntries) {
    int x = 1, y = 2;
    using V = std::vector<int*>;
    V list{&x, nullptr, &y, &x, nullptr, &y};
    // The copy is taken before the first call changes list, so both modes start from the same
    // entries.
    V keepNull = list;
    CSharpExt::RemoveDuplicates(list);
    EXPECT_EQ(list, (V{&x, &y}));
    // With false, null is treated like another value: its first occurrence stays in place and the
    // repeat goes.
    CSharpExt::RemoveDuplicates(keepNull, false);
    EXPECT_EQ(keepNull, (V{&x, nullptr, &y}));
    V noNull{&x, &x};
    CSharpExt::RemoveDuplicates(noNull, false);
    EXPECT_EQ(noNull, (V{&x})) << "no null is made up";

    std::vector<std::string> words{"b", "a", "b"};
    CSharpExt::RemoveDuplicates(words);
    EXPECT_EQ(words, (std::vector<std::string>{"b", "a"}));

    V nulls{&x, nullptr, nullptr, &y, nullptr};
    EXPECT_TRUE(CSharpExt::RemoveNullEntries(nulls));
    EXPECT_EQ(nulls, (V{&x, &y}));
    // The result tells whether anything was removed, so a second pass over the same list returns
    // false.
    EXPECT_FALSE(CSharpExt::RemoveNullEntries(nulls));
}

TEST(CSharpExtTest, RemovedEngineObjectsAreNotNullEntries) {
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    hop::GameObject* o = hop::Engine::ActiveScene()->CreateObject("O");
    // The references are made while the object still exists. Destroying it doesn't turn them into
    // null entries, so just the real null goes, and the two remaining ones still compare equal and
    // collapse into one.
    std::vector<hop::Ref<hop::GameObject>> refs{o, nullptr, o};
    hop::Destroy(o);
    EXPECT_TRUE(CSharpExt::RemoveNullEntries(refs));
    ASSERT_EQ(refs.size(), 2u);
    CSharpExt::RemoveDuplicates(refs);
    EXPECT_EQ(refs.size(), 1u);
    // RawUnchecked gives the stored pointer, which shows that the entry still refers to the
    // destroyed object; the pointer is compared but not followed.
    EXPECT_EQ(refs[0].RawUnchecked(), o);
    hop::Engine::Reset();
}

}  // namespace
