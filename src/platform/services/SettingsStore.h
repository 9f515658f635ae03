#pragma once
// Persistent strings by key in one file (a JSON object of key to string). Save() flushes with an
// atomic replace: write a temporary file, fsync, rename over the old one, fsync the folder, so a crash
// at any moment leaves the old record or the new one, never a broken file.
//
// Nothing the store could not read is ever written over: a file that is not JSON is first copied to
// FILE.unreadable (FILE.unreadable.2, .3 ... when that exists); a file that cannot be read at all (no
// permission, an I/O error, not a regular file) is left as it is and this run saves to FILE.side
// instead. Values other than texts are kept as they are and written back.

#include <map>
#include <string>

namespace hop {

class SettingsStore {
public:
    // Chooses the file and reads it; the returned text says what went wrong ("" when fine), and is
    // also logged.
    static std::string Open(const std::string& file);
    static const std::string& File();
    // Where saves go: File(), or its side file when File() could not be read.
    static const std::string& SaveFile();
    // The user's data folder file used when no --save is given.
    static std::string DefaultFile();

    static bool HasKey(const std::string& key);
    // The text under key; a value that is not a text gives its JSON text.
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetInt(const std::string& key, int value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to its file; false (with the reason logged) when it cannot.
    static bool Save();
    // True when the last save since Open failed.
    static bool LastSaveFailed();
    // Discards everything in memory (tests).
    static void Close();
};

}  // namespace hop
