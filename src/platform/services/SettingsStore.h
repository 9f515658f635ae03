#pragma once
// Persistent strings by key in one file (a JSON object of key to string). Save() flushes with an
// atomic replace: write a temporary file, fsync, rename over the old one, fsync the folder, so a crash
// at any moment leaves the old record or the new one, never a broken file.

#include <map>
#include <string>

namespace hop {

class SettingsStore {
public:
    // Chooses the file and reads it. An unreadable file is kept aside as FILE.unreadable and the store
    // starts empty; the returned text says what happened ("" when fine).
    static std::string Open(const std::string& file);
    static const std::string& File();
    // The user's data folder file used when no --save is given.
    static std::string DefaultFile();

    static bool HasKey(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& fallback = "");
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int fallback = 0);
    static void SetInt(const std::string& key, int value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to its file; false (with the reason logged) when it cannot.
    static bool Save();
    // Discards everything in memory (tests).
    static void Close();
};

}  // namespace hop
