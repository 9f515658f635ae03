#pragma once
// Whole-file writes that a crash cannot leave half done, reads at an offset, and file stamps.

#include <cstdint>
#include <string>
#include <string_view>

namespace hop {

// Writes all of text to fd, again after interruptions; 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view text);
// Reads up to want bytes of fd from offset at into into, again after interruptions; the bytes read,
// fewer at the end of the file or where a read failed.
size_t ReadAt(int fd, void* into, size_t want, int64_t at);

// Who may read a replaced file: its owner only (the player's store), or everyone the umask lets.
enum class FileAccess { Private, Shared };

// Where ReplaceFile stopped: error is the errno (0 when the file was replaced) of the step that
// failed; the old file is then untouched and no temporary file is left.
struct FileReplace {
    enum class Step { Create, Write, Flush, Rename };
    int error = 0;
    Step step = Step::Create;
    explicit operator bool() const { return error == 0; }
};

// Writes text to file through a new temporary file in its folder (a short name of its own, so a long
// file name cannot pass the name-length limit), fsync, rename over the old file and fsync of the
// folder: afterwards the file holds the old contents or the new, never a mix. The file layer's fault
// hooks ("write", "fsync", "rename"; Resources.h) are asked for file.
FileReplace ReplaceFile(const std::string& file, std::string_view text, FileAccess access = FileAccess::Shared);

// ReplaceFile with a message: false with error set (naming the file and the reason) when it cannot.
bool WriteFileAtomically(const std::string& file, std::string_view text, std::string& error);

// What tells one version of a file (or of a folder's list of names) from the next: its identity, size
// and change times, with the time it was taken. Writes within one tick of the file system's clock can
// leave its modification time as it was, so a stamp taken less than kSettleNs after that time is not
// Settled(): a cache keyed by it reads the file again rather than trust it.
struct FileStamp {
    static constexpr int64_t kSettleNs = 1'000'000'000;
    bool exists = false;
    bool regular = false;  // a plain file (a link to one included)
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0, takenNs = 0;

    bool Settled() const { return exists && takenNs - modifiedNs >= kSettleNs; }
    // The same file, size and modification time, settled or not.
    bool Alike(const FileStamp& o) const {
        return exists && o.exists && device == o.device && inode == o.inode && size == o.size &&
               modifiedNs == o.modifiedNs;
    }
    // The same version: both settled and alike, metadata changes included.
    bool Same(const FileStamp& o) const { return Settled() && o.Settled() && Alike(o) && changedNs == o.changedNs; }
};
// The stamp of a file or folder now; exists is false when it cannot be looked at.
FileStamp StampOf(const std::string& path);

}  // namespace hop
