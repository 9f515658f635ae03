#pragma once
// Whole-file writes that a crash cannot leave half done.

#include <string>
#include <string_view>

namespace hop {

// Writes text to file through a temporary file beside it, fsync, rename over the old file and fsync
// of the folder: afterwards the file holds the old contents or the new, never a mix. False with error
// set (naming the file and the reason) when it cannot; the old file is then untouched.
bool WriteFileAtomically(const std::string& file, std::string_view text, std::string& error);

}  // namespace hop
