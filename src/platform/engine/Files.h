#pragma once
// Whole-file writes that a crash cannot leave half done.

#include <string>
#include <string_view>

namespace hop {

// Writes all of text to fd, again after interruptions; 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view text);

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

}  // namespace hop
