/*
 * Checks that replacing a file is all or nothing. One test looks at the content and permission
 * bits after success; the other makes the write, flush or rename step fail and checks that the old
 * content survives. Both count the files in the folder to catch a leftover temporary one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/engine/Files.h"
#include "platform/engine/Resources.h"
#include "support/TestSupport.h"

namespace {

std::string Slurp(const std::string& file) {
    std::string text;
    hop::ReadTextFile(file, text);
    return text;
}

// Counts regular files directly in the folder, without descending into subfolders.
size_t FilesIn(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// The store is its owner's alone; level files and the analytics queue are shared as the umask lets.
TEST(FilesTest, AReplacedFileHasTheAccessAskedFor) {
    // The umask belongs to the whole process, so it is fixed for known results and put back at the
    // end: 0666 without 022 gives 0644.
    const mode_t mask = ::umask(022);
    for (auto [access, mode] :
         {std::pair{hop::FileAccess::Private, 0600u}, std::pair{hop::FileAccess::Shared, 0644u}}) {
        hoptest::TempDir dir;
        // File names are commonly limited to 255 bytes, so a temporary name made by adding a
        // longer suffix to this one would fail.
        const std::string file = dir.File(std::string(250, 'f'));
        std::ofstream(file) << "old";
        ASSERT_TRUE(hop::ReplaceFile(file, "new", access));
        EXPECT_EQ(Slurp(file), "new");
        struct stat st {};
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        // The mask drops the file type bits that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, mode);
        EXPECT_EQ(FilesIn(dir.Path()), 1u) << "no temporary file left";
    }
    ::umask(mask);
}

// A step that fails leaves the old file whole, no temporary file, and says which step and why.
TEST(FilesTest, AFailedStepKeepsTheOldFile) {
    struct Case {
        const char* op;
        int err;
        hop::FileReplace::Step step;
        const char* message;
    };
    for (const Case& c :
         {Case{"write", ENOSPC, hop::FileReplace::Step::Write, "cannot write: No space left on device"},
          Case{"fsync", EIO, hop::FileReplace::Step::Flush, "cannot flush: Input/output error"},
          Case{"rename", EXDEV, hop::FileReplace::Step::Rename, "cannot replace: Invalid cross-device link"}}) {
        SCOPED_TRACE(c.op);
        hoptest::TempDir dir;
        const std::string file = dir.File("level.json");
        std::ofstream(file) << "old";
        // The fault stays in force for the rest of the loop body, so both calls below meet it.
        hoptest::FileFault fault(c.op, "/level.json", c.err);
        const hop::FileReplace r = hop::ReplaceFile(file, "new");
        EXPECT_FALSE(r);
        EXPECT_EQ(r.error, c.err);
        EXPECT_EQ(r.step, c.step);
        std::string error;
        EXPECT_FALSE(hop::WriteFileAtomically(file, "new", error));
        EXPECT_EQ(error, file + ": " + c.message);
        EXPECT_EQ(Slurp(file), "old");
        EXPECT_EQ(FilesIn(dir.Path()), 1u);
    }
    std::string error;
    // With no folder to hold even a temporary file, the failure is reported as the write step.
    EXPECT_FALSE(hop::WriteFileAtomically("/nonexistent-folder/level.json", "new", error));
    EXPECT_EQ(error, "/nonexistent-folder/level.json: cannot write: No such file or directory");
}

}  // namespace
