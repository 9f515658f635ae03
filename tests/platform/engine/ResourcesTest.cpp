/*
 * Checks how assets are found, cached, listed and read from a temporary folder that each test
 * fills with small JSON files. Load goes through a cache keyed by path and type, LoadFresh looks
 * at the file again, and UnloadUnused and Clear empty the cache by different rules. ReadFile is
 * tested on its own, with its limit and its kinds of failure. Since loads are cached, the order of
 * writes, loads and unloads within a test decides which content is seen.
 */
#include "platform/engine/Resources.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <filesystem>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/engine/Fields.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

struct Tune : Asset {
    float power = 1;
    void Fields(FieldVisitor& v) override { v("power", power); }
};

// Has the same fields as Tune, so one file loads as either and only the type separates the two
// cache entries.
struct OtherTune : Tune {};

class ResourcesTest : public ::testing::Test {
protected:
    // The two extra slashes give Root() something to strip.
    void SetUp() override { Resources::SetRoot(dir_.Path() + "//"); }
    void TearDown() override { hoptest::ResetEngine(); }
    hoptest::TempDir dir_;
};

TEST_F(ResourcesTest, LoadedAssetsAreSharedPerPathAndType) {
    dir_.Write("tunes/A.json", R"({"power": 2})");
    auto a = Resources::Load<Tune>("tunes/A");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->power, 2);
    EXPECT_EQ(a->Path(), "tunes/A");
    EXPECT_EQ(Resources::Load<Tune>("tunes/A"), a);
    auto other = Resources::Load<OtherTune>("tunes/A");
    ASSERT_TRUE(other);
    EXPECT_NE(static_cast<Asset*>(other.get()), static_cast<Asset*>(a.get())) << "each type has its own copy";
    EXPECT_EQ(Resources::Root(), dir_.Path()) << "trailing slashes dropped";
    EXPECT_TRUE(Resources::Exists("tunes/A"));
    EXPECT_FALSE(Resources::Exists("tunes"));
}

// Missing is quiet (the caller decides); broken is logged with the file and place; a path that leaves
// the assets folder is not looked at.
TEST_F(ResourcesTest, MissingBrokenAndOutsidePathsGiveNullWithTheirReason) {
    dir_.Write("tunes/Bad.json", R"({"power": "high"})");
    dir_.Write("tunes/Torn.json", R"({"power": )");
    dir_.Write("Secret.json", R"({"power": 9})");
    struct Case {
        const char* path;
        std::string error;  // Resources::LastError()
        bool logged;
    };
    const std::string root = dir_.Path() + "/";
    // Expected errors are prefixes. For Torn the text ends after 10 characters, so the parser
    // complains at column 11, and its own wording after that is left open.
    const Case cases[] = {
        {"tunes/None", "", false},
        {"tunes/Bad", root + "tunes/Bad.json: /power: expected a number", true},
        {"tunes/Torn", root + "tunes/Torn.json: line 1, column 11: ", true},
        {"tunes/../Secret", "\"tunes/../Secret\" is not an asset path", false},
        {"/Secret", "\"/Secret\" is not an asset path", false},
        {"", "\"\" is not an asset path", false},
    };
    for (const Case& c : cases) {
        hoptest::LogCapture log;
        EXPECT_EQ(Resources::Load<Tune>(c.path), nullptr) << c.path;
        EXPECT_EQ(Resources::LastError().substr(0, c.error.size()), c.error) << c.path;
        // An empty prefix matches any error, so the missing file needs this exact check.
        if (c.error.empty()) {
            EXPECT_EQ(Resources::LastError(), "");
        }
        EXPECT_EQ(log.Contains("Asset not loaded: " + c.error), c.logged) << c.path;
    }
    // The same file loads under its direct path, so the refusals above came from how the path was
    // written and not from an absent file.
    EXPECT_TRUE(Resources::Load<Tune>("Secret"));
    EXPECT_EQ(Resources::LastError(), "") << "a good load clears the last error";
}

// Unloading drops only what nobody holds; the next load reads the file again.
TEST_F(ResourcesTest, UnloadUnusedReleasesWhatNobodyHoldsAndReloadReadsTheFileAgain) {
    dir_.Write("A.json", R"({"power": 1})");
    dir_.Write("B.json", R"({"power": 1})");
    auto held = Resources::Load<Tune>("A");
    // The result is dropped at once, which leaves the cache as the sole owner of B.
    Resources::Load<Tune>("B");
    dir_.Write("A.json", R"({"power": 2})");
    dir_.Write("B.json", R"({"power": 2})");
    EXPECT_EQ(Resources::Load<Tune>("B")->power, 1) << "cached until unloaded";

    // Counts B alone, since held still owns A.
    EXPECT_EQ(Resources::UnloadUnused(), 1u);
    EXPECT_EQ(Resources::Load<Tune>("A"), held) << "a held asset stays the one everybody shares";
    EXPECT_EQ(held->power, 1);
    EXPECT_EQ(Resources::Load<Tune>("B")->power, 2);

    held.reset();
    // Both go now: A was just released, and the reloaded B was kept by nobody but the cache.
    EXPECT_EQ(Resources::UnloadUnused(), 2u);
    EXPECT_EQ(Resources::UnloadUnused(), 0u);
    EXPECT_EQ(Resources::Load<Tune>("A")->power, 2);

    // The temporary shared pointer dies at the end of this statement, so the weak one expires as
    // soon as the cache lets go.
    std::weak_ptr<Tune> watch = Resources::Load<Tune>("A");
    Resources::Clear();
    EXPECT_TRUE(watch.expired()) << "Clear lets go of everything";
}

TEST_F(ResourcesTest, LoadAllReadsOneFolderInOrderAndSkipsBrokenFiles) {
    dir_.Write("t/b.json", R"({"power": 2})");
    dir_.Write("t/a.json", R"({"power": 1})");
    dir_.Write("t/c.json", R"({"power": [})");
    dir_.Write("t/d.txt", "not an asset");
    dir_.Write("t/sub/e.json", R"({"power": 5})");
    dir_.Write("t/.json", R"({"power": 6})");
    dir_.Write("t/g.json/x", "a folder is not listed");
    // A relative link target is resolved from the folder of the link, so this points at t/a.json.
    std::filesystem::create_symlink("a.json", dir_.File("t/linked.json"));  // a link to a file is one
    std::filesystem::create_symlink("gone.json", dir_.File("t/dangling.json"));
    // Listing goes by name and file kind without parsing, so the broken c is still here and drops
    // out only in LoadAll. The bare .json, the subfolder's file, the folder g.json and the
    // dangling link are left out.
    EXPECT_EQ(Resources::List("t", ".json"), (std::vector<std::string>{"t/a", "t/b", "t/c", "t/linked"}));
    hoptest::LogCapture log;
    std::vector<std::shared_ptr<Tune>> all = Resources::LoadAll<Tune>("t");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->Path(), "t/a");
    EXPECT_EQ(all[1]->Path(), "t/b");
    EXPECT_EQ(all[2]->Path(), "t/linked");
    EXPECT_TRUE(log.Contains("t/c.json")) << "the broken one is named";
    EXPECT_TRUE(Resources::List("none", ".json").empty());
}

// Only regular files of a sane size are read; a FIFO must not block and a folder is not a file.
TEST_F(ResourcesTest, ReadFileRefusesWhatIsNotAPlainFileOfSaneSize) {
    dir_.Write("small.txt", "12345");
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
    // that opened it plainly would hang the test.
    ASSERT_EQ(::mkfifo(dir_.File("pipe").c_str(), 0600), 0);
    struct Case {
        std::string file;
        size_t limit;
        ReadResult result;
        std::string error;
    };
    // The limit is inclusive: the 5 bytes of small.txt pass with a limit of 5 and fail with 4. A
    // path that runs through a file, such as small.txt/x, counts as missing, not as failed.
    const Case cases[] = {
        {dir_.File("small.txt"), kMaxFileBytes, ReadResult::Ok, ""},
        {dir_.File("small.txt"), 5, ReadResult::Ok, ""},
        {dir_.File("small.txt"), 4, ReadResult::Failed, "larger than the 4 bytes limit"},
        {dir_.File("none.txt"), kMaxFileBytes, ReadResult::Missing, "No such file or directory"},
        {dir_.File("small.txt/x"), kMaxFileBytes, ReadResult::Missing, "Not a directory"},
        {dir_.File("pipe"), kMaxFileBytes, ReadResult::Failed, "not a regular file"},
        {dir_.Path(), kMaxFileBytes, ReadResult::Failed, "a folder, not a file"},
    };
    for (const Case& c : cases) {
        // Starts with old content so that a failure which leaves the output untouched is noticed.
        std::string out = "old", error;
        EXPECT_EQ(ReadFile(c.file, out, error, c.limit), c.result) << c.file;
        EXPECT_EQ(error, c.error) << c.file;
        EXPECT_EQ(out, c.result == ReadResult::Ok ? "12345" : "") << "nothing half-read is handed back";
    }
    // Makes reading fail with EIO on a file that was read without trouble above, so the error
    // comes from the read itself and not from the checks before it.
    hoptest::FileFault fault("read", "small.txt", EIO);
    std::string out, error;
    EXPECT_EQ(ReadFile(dir_.File("small.txt"), out, error), ReadResult::Failed);
    EXPECT_EQ(error, "Input/output error");
    EXPECT_FALSE(ReadTextFile(dir_.File("small.txt"), out));
}

// A plain load takes no stamp of its file (only fresh loads compare them): a fresh load of what a plain
// load read gives the file as it is now.
TEST_F(ResourcesTest, AFreshLoadAfterAPlainOneReadsTheFileAsItIsNow) {
    dir_.Write("Tune.json", R"({"power": 1})");
    ASSERT_TRUE(Resources::Load<Tune>("Tune"));
    EXPECT_EQ(Resources::Load<Tune>("Tune")->power, 1);
    dir_.Write("Tune.json", R"({"power": 2})");  // the same size, within the same second
    auto fresh = Resources::LoadFresh<Tune>("Tune");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->power, 2);
    EXPECT_EQ(Resources::Load<Tune>("Tune"), fresh) << "the fresh read is the one kept";
    // Again the same size and moments later, this time after a fresh load, so size and a coarse
    // time stamp alone could not reveal the change.
    dir_.Write("Tune.json", R"({"power": 3})");
    EXPECT_EQ(Resources::LoadFresh<Tune>("Tune")->power, 3) << "a file changed within its clock's tick is read again";
}

// A file the system gives no size for (those of /proc say they are empty) is read to its end, still held
// to the limit.
TEST_F(ResourcesTest, ReadFileReadsPastTheSizeItWasGivenUpToTheLimit) {
    std::string maps, error;
    ASSERT_EQ(ReadFile("/proc/self/maps", maps, error), ReadResult::Ok) << error;
    EXPECT_GT(maps.size(), 4096u) << "more than one read past the given size of 0";
    EXPECT_EQ(maps.back(), '\n') << "read to its end";
    // With a limit of 300 the size of 0 given for the file passes, so the limit has to be enforced
    // on the bytes actually read.
    std::string out = "old";
    EXPECT_EQ(ReadFile("/proc/self/maps", out, error, 300), ReadResult::Failed);
    EXPECT_EQ(error, "larger than the 300 bytes limit");
    EXPECT_EQ(out, "");
}

}  // namespace
