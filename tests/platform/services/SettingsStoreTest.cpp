/*
 * Checks how the settings store behaves on real files in temporary folders: round trips, damaged
 * or unreachable stores, failed saves, and saves cut off by a kill. The store is reached through
 * static calls, so its state is shared across the process; a test that opens it closes it before
 * opening again, and what it reads next has to come from disk. Errors are injected by scoped fault
 * objects that act until their block ends, while log captures hold the messages. Files are mostly
 * compared through Slurp, outside the store, so its own answers are not the only evidence.
 */
#include <SDL2/SDL_error.h>
#include <SDL2/SDL_filesystem.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/services/SettingsStore.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

// The value holds quotes and a line break so that the round trip also covers JSON escaping, and
// the negative number covers the sign. Closing and reopening before the last checks makes them
// depend on the saved file rather than on values still in memory.
TEST(SettingsStoreTest, SavesAndReadsBackStrings) {
    hoptest::TempDir dir;
    std::string file = dir.File("sub/settings.json");
    SettingsStore::Open(file);
    EXPECT_FALSE(SettingsStore::HasKey("a"));
    SettingsStore::SetString("a", "x \"quoted\"\n");
    SettingsStore::SetInt("n", -3);
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Close();
    SettingsStore::Open(file);
    EXPECT_EQ(SettingsStore::GetString("a"), "x \"quoted\"\n");
    EXPECT_EQ(SettingsStore::GetInt("n"), -3);
    EXPECT_EQ(SettingsStore::GetString("missing", "fallback"), "fallback");
    SettingsStore::Close();
}

TEST(SettingsStoreTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    hoptest::TempDir dir;
    std::string file = dir.File("settings.json");
    // The closing brace is left off, so parsing has to fail. The stream is a temporary and is
    // closed at the end of this statement, which puts the bytes in the file before Open reads it.
    std::ofstream(file) << "{\"a\": \"1\"";
    hoptest::LogCapture log;
    std::string msg = SettingsStore::Open(file);
    EXPECT_NE(msg.find("unreadable"), std::string::npos);
    EXPECT_FALSE(SettingsStore::HasKey("a"));
    std::string aside;
    ASSERT_TRUE(ReadTextFile(file + ".unreadable", aside));
    EXPECT_EQ(aside, "{\"a\": \"1\"");
    SettingsStore::Close();
}

// The result of ReadTextFile is dropped here, so a failed read shows up only when the caller
// compares the text.
std::string Slurp(const std::string& file) {
    std::string text;
    ReadTextFile(file, text);
    return text;
}

// Every way a store can be bad: whatever it held is still there after the next save, as it was or in
// a numbered copy, and the save goes where it writes over nothing that was not read.
TEST(SettingsStoreTest, BadStoresLoseNothing) {
    // PlayerDataKey holds JSON text inside a JSON string, hence the escaped quotes. The broken
    // variant stops in the middle of that inner string, so neither the string nor the outer object
    // is closed.
    const std::string good = R"({"PlayerDataKey": "{\"softCurrency\":77,\"currentLevel\":3}", "other": "kept"})";
    const std::string broken = R"({"PlayerDataKey": "{\"softCurrency\":77,)";
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::function<void(const std::string& file)> make;  // puts the bad store in place
        const char* faultOp;                                // injected while opening, or null
        const char* faultSuffix;
        int faultErr;
        std::vector<std::string> message;  // parts of the returned (and logged) message
        const char* keptAs;                // suffix of the copy of the old text, or null: the file is untouched
        const char* savedTo;               // suffix of the file the save goes to
    };
    // Returns a maker that owns a copy of the text, because it runs later, in the loop, when the
    // argument is long gone. Binary mode keeps the bytes exactly as given.
    auto text = [](std::string t) { return [t](const std::string& f) { std::ofstream(f, std::ios::binary) << t; }; };
    // Two outcomes are expected. Text that was read but cannot be used is copied aside and the
    // save takes over the original name; a store that could not be read, or could not be copied,
    // stays put and the save goes to the .side file. In the number case the reported column is
    // where the number starts: the first key, its value and the second key with their punctuation
    // fill columns 1 to 28, so 1e400 begins at 29.
    const Case cases[] = {
        {"broken JSON",
         text(broken),
         nullptr,
         nullptr,
         0,
         {"is unreadable", "kept as", ".unreadable"},
         ".unreadable",
         ""},
        {"a second broken store",
         [&](const std::string& f) {
             // Occupies the first copy name, so the store has to move on to .unreadable.2. The end
             // of the loop checks that this earlier copy still reads "first".
             std::ofstream(f + ".unreadable") << "first";
             text(broken)(f);
         },
         nullptr,
         nullptr,
         0,
         {"kept as", ".unreadable.2"},
         ".unreadable.2",
         ""},
        {"a number too large for a double",
         text(R"({"PlayerDataKey": "x", "n": 1e400})"),
         nullptr,
         nullptr,
         0,
         {"is unreadable", "line 1, column 29", "1e400"},
         ".unreadable",
         ""},
        {"not an object", text("[1, 2]"), nullptr, nullptr, 0, {"not a JSON object"}, ".unreadable", ""},
        {"a read error",
         text(good),
         "read",
         "/S",
         EIO,
         {"cannot be read (Input/output error)", "left as it is", "S.side"},
         nullptr,
         ".side"},
        {"no permission", text(good), "open", "/S", EACCES, {"Permission denied", "left as it is"}, nullptr, ".side"},
        {"too many open files", text(good), "open", "/S", EMFILE, {"Too many open files"}, nullptr, ".side"},
        {"a folder",
         [](const std::string& f) { fs::create_directory(f); },
         nullptr,
         nullptr,
         0,
         {"a folder, not a file", "left as it is"},
         nullptr,
         ".side"},
        {"a FIFO",
         [](const std::string& f) { mkfifo(f.c_str(), 0600); },
         nullptr,
         nullptr,
         0,
         {"not a regular file"},
         nullptr,
         ".side"},
        {"larger than the limit",
         [&](const std::string& f) {
             text(good)(f);
             // Growing the file to one byte past the limit tests the smallest size that must be
             // refused, with the good record still at its front.
             fs::resize_file(f, kMaxFileBytes + 1);
         },
         nullptr,
         nullptr,
         0,
         {"larger than the 16 MB limit"},
         nullptr,
         ".side"},
        {"no copy can be made",
         text(broken),
         "write",
         ".unreadable",
         ENOSPC,
         {"no copy could be made", "left as it is"},
         nullptr,
         ".side"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hoptest::TempDir dir;
        std::string file = dir.File("S");
        c.make(file);
        std::error_code ec;
        auto typeBefore = fs::symlink_status(file, ec).type();
        // Only a regular file is read for the later comparison. A folder has no text, and opening
        // a FIFO for reading would block with no writer at the other end.
        std::string before = typeBefore == fs::file_type::regular ? Slurp(file) : "";
        std::string msg;
        {
            hoptest::LogCapture log;
            std::unique_ptr<hoptest::FileFault> fault;
            // The fault lasts until the block closes, so it is still active during the save below,
            // which must succeed all the same. It is gone before the files are checked.
            if (c.faultOp) fault = std::make_unique<hoptest::FileFault>(c.faultOp, c.faultSuffix, c.faultErr);
            msg = SettingsStore::Open(file);
            for (const std::string& part : c.message)
                EXPECT_NE(msg.find(part), std::string::npos) << part << " in " << msg;
            EXPECT_TRUE(log.Contains(msg));
            SettingsStore::SetString("PlayerDataKey", "new");
            EXPECT_TRUE(SettingsStore::Save());
        }
        EXPECT_EQ(SettingsStore::SaveFile(), file + c.savedTo);
        SettingsStore::Close();
        // The saved file is opened by its own full name, which shows that the new value is in that
        // very file and was not picked up by way of another one.
        SettingsStore::Open(file + c.savedTo);
        EXPECT_EQ(SettingsStore::GetString("PlayerDataKey"), "new");
        SettingsStore::Close();
        if (c.keptAs) {
            EXPECT_EQ(Slurp(file + c.keptAs), before);
        } else {
            // With no copy expected, the original must be untouched: still the same type, and for
            // a regular file the same bytes.
            EXPECT_EQ(fs::symlink_status(file, ec).type(), typeBefore);
            if (typeBefore == fs::file_type::regular) {
                EXPECT_EQ(Slurp(file), before) << "written over";
            }
        }
        // A null keptAs is swapped for an empty text first, since building a std::string from a
        // null pointer is undefined.
        if (std::string(c.keptAs ? c.keptAs : "") == ".unreadable.2") {
            EXPECT_EQ(Slurp(file + ".unreadable"), "first");
        }
    }
}

TEST(SettingsStoreTest, ValuesOtherThanTextsAreKeptAndWrittenBack) {
    hoptest::TempDir dir;
    std::string file = dir.File("S");
    std::ofstream(file) << R"({"PlayerDataKey": {"softCurrency": 77}, "n": 5, "list": [1, [2]], "s": "x"})";
    EXPECT_EQ(SettingsStore::Open(file), "");
    // A value that is not a string is handed out as compact JSON text, so the space after the
    // colon in the file is gone here.
    EXPECT_EQ(SettingsStore::GetString("PlayerDataKey"), R"({"softCurrency":77})");
    EXPECT_EQ(SettingsStore::GetInt("n"), 5);
    SettingsStore::SetString("s", "y");
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Close();
    Json j;
    std::string err;
    ASSERT_TRUE(ParseJson(Slurp(file), j, err)) << err;
    // Parsed values are compared instead of bytes, so the spacing Save chooses does not matter.
    // Only "s" may differ from the file written at the start.
    EXPECT_EQ(j, Json::parse(R"({"PlayerDataKey": {"softCurrency": 77}, "n": 5, "list": [1, [2]], "s": "y"})"));
}

TEST(SettingsStoreTest, ASideFileCarriesProgressIntoTheNextRun) {
    hoptest::TempDir dir;
    std::string file = dir.File("S");
    std::ofstream(file) << R"({"a": "old"})";
    {
        // The fault covers both openings. The first fails to read the file and its save goes
        // elsewhere; the second fails in the same way but finds that saved progress and continues
        // from it, while the original keeps its old text.
        hoptest::FileFault fault("read", "/S", EIO);
        hoptest::LogCapture log;
        SettingsStore::Open(file);
        SettingsStore::SetString("a", "progress");
        ASSERT_TRUE(SettingsStore::Save());
        SettingsStore::Close();
        EXPECT_NE(SettingsStore::Open(file).find("continues from"), std::string::npos);
        EXPECT_EQ(SettingsStore::GetString("a"), "progress");
        SettingsStore::Close();
    }
    EXPECT_EQ(Slurp(file), R"({"a": "old"})");
}

TEST(SettingsStoreTest, AFailedSaveKeepsTheOldRecordAndSaysSo) {
    struct Case {
        const char* op;
        int err;
        const char* message;
    };
    // The three faults strike at successive stages of a save: writing the data, flushing it to
    // disk, and moving it into place.
    for (Case c : {Case{"write", ENOSPC, "No space left on device"}, Case{"fsync", EIO, "Input/output error"},
                   Case{"rename", EXDEV, "Invalid cross-device link"}}) {
        SCOPED_TRACE(c.op);
        hoptest::TempDir dir;
        std::string file = dir.File("S");
        std::ofstream(file) << R"({"a": "old"})";
        SettingsStore::Open(file);
        SettingsStore::SetString("a", "new");
        {
            // Set up only after Open, so the old record loads normally and only the save fails.
            hoptest::FileFault fault(c.op, "/S", c.err);
            hoptest::LogCapture log;
            EXPECT_FALSE(SettingsStore::Save());
            EXPECT_TRUE(log.Contains(std::string("Settings not saved: ") + file + ": " + c.message))
                << log.Lines().back();
            EXPECT_TRUE(SettingsStore::LastSaveFailed());
        }
        EXPECT_EQ(Slurp(file), R"({"a": "old"})");
        size_t files = 0;
        // Each regular file adds one, so a leftover temporary file beside the store would make the
        // count 2.
        for (auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file();
        EXPECT_EQ(files, 1u) << "no temporary file left";
        // The fault has ended, and no value is set again: the retry has to work with what the
        // store still holds, and it clears the failure flag.
        EXPECT_TRUE(SettingsStore::Save());
        EXPECT_FALSE(SettingsStore::LastSaveFailed());
        SettingsStore::Close();
    }
}

// Saving what the file already holds writes nothing (a save is an fsync'd replacement: a new inode);
// a file changed, replaced or removed behind the store's back is written again.
TEST(SettingsStoreTest, ASaveOfWhatIsThereWritesOnlyWhenTheFileChanged) {
    hoptest::TempDir dir;
    const std::string file = dir.File("S");
    // Gives 0 when the file is missing. A replacement is created while the old file still exists,
    // so the two cannot share an inode number and a changed number means a new file.
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    SettingsStore::Open(file);
    SettingsStore::SetString("a", "x");
    ASSERT_TRUE(SettingsStore::Save());
    const std::string saved = Slurp(file);
    const ino_t first = inode();
    ASSERT_TRUE(SettingsStore::Save());
    EXPECT_EQ(inode(), first) << "an unchanged record was written again";
    SettingsStore::SetString("a", "y");
    ASSERT_TRUE(SettingsStore::Save());
    EXPECT_NE(inode(), first);
    EXPECT_NE(Slurp(file), saved);
    SettingsStore::Close();

    // Read back by the next run: a save with nothing changed leaves the file alone.
    SettingsStore::Open(file);
    const ino_t read = inode();
    ASSERT_TRUE(SettingsStore::Save());
    EXPECT_EQ(inode(), read);
    // Changed in place, removed: written again.
    const std::string ours = Slurp(file);
    // Writing through a stream truncates the file in place and keeps its inode, so comparing
    // inodes alone would miss this change.
    std::ofstream(file) << R"({"a": "other"})";
    ASSERT_TRUE(SettingsStore::Save());
    EXPECT_EQ(Slurp(file), ours);
    std::filesystem::remove(file);
    ASSERT_TRUE(SettingsStore::Save());
    EXPECT_EQ(Slurp(file), ours);
    SettingsStore::Close();
}

// The default store is where SDL_GetPrefPath puts it, worked out without SDL.
TEST(SettingsStoreTest, TheDefaultFileIsInSdlsPreferenceFolder) {
    hoptest::TempDir dir;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The texts are copied because the setenv calls below may invalidate what getenv returned.
    // Afterwards the two pointers serve only to tell an unset variable from an empty one.
    const std::string savedXdg = xdg ? xdg : "", savedHome = home ? home : "";
    struct Case {
        const char* xdg;  // null: unset
        std::string home;
    };
    // Covers each variable with and without a trailing slash: the second case, for example, sets
    // XDG_DATA_HOME to the folder x followed by "/". HOME decides only in the last two, where the
    // other variable is unset.
    for (const Case& c : {Case{"", dir.File("h1")}, Case{"/", dir.File("h1")}, Case{nullptr, dir.File("h2/")},
                          Case{nullptr, dir.File("h3")}}) {
        std::string xdgDir = c.xdg ? dir.File("x") + c.xdg : std::string();
        if (c.xdg) setenv("XDG_DATA_HOME", xdgDir.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        setenv("HOME", c.home.c_str(), 1);
        SCOPED_TRACE(c.xdg ? "XDG_DATA_HOME " + xdgDir : "HOME " + c.home);
        const std::string ours = SettingsStore::DefaultFile();
        char* pref = SDL_GetPrefPath("Hopline", "Hopline");
        ASSERT_NE(pref, nullptr) << SDL_GetError();
        // SDL's path already ends in a separator, so the file name is appended directly.
        EXPECT_EQ(ours, std::string(pref) + "settings.json");
        SDL_free(pref);
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(ours).parent_path()));
    }
    if (xdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
    if (home) setenv("HOME", savedHome.c_str(), 1);
    else unsetenv("HOME");
}

TEST(SettingsStoreTest, LongNamesAndLinkedStoresAreSavedInPlace) {
    hoptest::TempDir dir;
    // 255 bytes is the usual limit for one file name on Linux, so a temporary name made by adding
    // a suffix to this one would be refused.
    std::string longName = dir.File(std::string(255, 's'));
    SettingsStore::Open(longName);
    SettingsStore::SetString("a", "1");
    EXPECT_TRUE(SettingsStore::Save());
    SettingsStore::Close();
    EXPECT_NE(Slurp(longName).find("\"a\""), std::string::npos);

    std::filesystem::create_directory(dir.File("real"));
    std::string real = dir.File("real/settings.json"), link = dir.File("link.json");
    std::ofstream(real) << R"({"a": "old"})";
    // Renaming a new file onto the link's own path would replace the link and leave the real file
    // old, so the save has to reach the target.
    std::filesystem::create_symlink(real, link);
    SettingsStore::Open(link);
    EXPECT_EQ(SettingsStore::GetString("a"), "old");
    SettingsStore::SetString("a", "new");
    EXPECT_TRUE(SettingsStore::Save());
    SettingsStore::Close();
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    EXPECT_NE(Slurp(real).find("new"), std::string::npos);
}

// A process killed at any moment while saving leaves the old record or the new one.
TEST(SettingsStoreTest, KillDuringSaveLeavesOldOrNewRecord) {
    hoptest::TempDir dir;
    std::string file = dir.File("settings.json");
    // The number in front keeps values apart when the letter repeats: 2 and 28 both give 'c', but
    // one text starts with "2c" and the other with "28c". The length gives a kill a real chance to
    // land in the middle of a save.
    auto valueFor = [](int i) { return std::to_string(i) + std::string(300000, static_cast<char>('a' + i % 26)); };
    SettingsStore::Open(file);
    SettingsStore::SetString("k", valueFor(0));
    ASSERT_TRUE(SettingsStore::Save());
    SettingsStore::Close();

    // How long one saving process takes here, so kills land before, during and after its save.
    auto runChild = [&](int i) {
        pid_t pid = fork();
        if (pid == 0) {
            Log::SetEnabled(false);
            SettingsStore::Open(file);
            SettingsStore::SetString("k", valueFor(i));
            SettingsStore::Save();
            // _exit leaves at once, without running the parent's test framework cleanup or static
            // destructors in the child.
            _exit(0);
        }
        return pid;
    };
    auto t0 = std::chrono::steady_clock::now();
    pid_t first = runChild(1);
    ASSERT_GE(first, 0);
    waitpid(first, nullptr, 0);
    int spanUs = static_cast<int>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count());

    std::mt19937 rng(7);
    // The timed child ran to its end, so value 1 is the record the first kill may leave behind.
    int old = 1, sawNew = 0, sawOld = 0;
    for (int i = 2; i <= 41; ++i) {
        pid_t pid = runChild(i);
        ASSERT_GE(pid, 0);
        // The delay runs up to one and a half times the measured span: with 4000 µs measured, from
        // 0 to 6000 µs. The seed is fixed, but the delays still follow the speed of the machine.
        usleep(std::uniform_int_distribution<int>(0, spanUs * 3 / 2)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        // Waiting makes sure the child is gone before the file is read. Until then its process id
        // cannot be reused, so the kill is harmless even if the child has already finished.
        waitpid(pid, &status, 0);
        hoptest::LogCapture quiet;
        EXPECT_EQ(SettingsStore::Open(file), "") << "record broken after kill " << i;
        std::string v = SettingsStore::GetString("k");
        if (v == valueFor(i)) {
            // A save that got through becomes the record the next killed child may leave in place.
            old = i;
            ++sawNew;
        } else {
            EXPECT_EQ(v, valueFor(old)) << "neither old nor new after kill " << i;
            ++sawOld;
        }
        SettingsStore::Close();
    }
    // Both counts are recorded, not checked, because how many kills land before or after the save
    // depends on timing.
    RecordProperty("kept_old", sawOld);
    RecordProperty("got_new", sawNew);
}

}  // namespace
