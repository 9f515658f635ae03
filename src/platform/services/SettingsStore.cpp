#include "platform/services/SettingsStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __EMSCRIPTEN__
#include <SDL2/SDL_filesystem.h>
#include <emscripten.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/engine/Files.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace hop {

namespace {
// A file as this process last read or wrote it: a save of the same text to the same, untouched file
// (the same inode, size and modification time) is not written again. A run saves on start-up, focus
// loss and pause, each an fsync'd replacement, mostly of what is already there.
struct Stamp {
    std::string path, text;
    FileStamp file;
};

void Remember(Stamp& stamp, const std::string& path, const std::string& text) { stamp = {path, text, StampOf(path)}; }

bool Unchanged(const Stamp& stamp, const std::string& path, const std::string& text) {
    return stamp.path == path && stamp.text == text && stamp.file.Alike(StampOf(path));
}

struct Store {
    std::string file;
    std::string saveFile;
    // Texts, and any other JSON value as it was read (written back unchanged).
    std::map<std::string, Json> values;
    bool lastSaveFailed = false;
    Stamp stamp;
};
Store& S() {
    static Store s;
    return s;
}

std::string Folder(const std::string& file) {
    std::filesystem::path p(file);
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Writes text to a new file that did not exist (never over another one); false with why set.
bool WriteNewFile(const std::string& file, const std::string& text, std::string& why) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    int err = FileFaults::Check("write", file);
    if (!err) err = WriteAll(fd, text);
    if (!err && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && !err) err = errno;
    if (err) {
        why = std::strerror(err);
        ::unlink(file.c_str());
    }
    return err == 0;
}

// Copies an unreadable store's text beside it, under the first free numbered name.
bool KeepAside(const std::string& file, const std::string& text, std::string& aside, std::string& why) {
    for (int n = 1; n <= 1000; ++n) {
        aside = file + ".unreadable" + (n == 1 ? std::string() : "." + std::to_string(n));
        std::error_code ec;
        if (std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found) continue;
        return WriteNewFile(aside, text, why);
    }
    why = "1000 earlier copies are in the way";
    return false;
}

// Reads a store text into values; false with why when it is not a JSON object.
bool ReadValues(const std::string& text, std::map<std::string, Json>& values, std::string& why) {
    Json j;
    if (!ParseJson(text, j, why)) return false;
    if (!j.is_object()) {
        why = "not a JSON object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) values[it.key()] = std::move(*it);
    return true;
}

}  // namespace

#ifdef __EMSCRIPTEN__
std::string SettingsStore::DefaultFile() {
    char* pref = SDL_GetPrefPath("Hopline", "Hopline");
    std::string dir = pref ? pref : "./";
    SDL_free(pref);
    return dir + "settings.json";
}
#else
// The folder SDL_GetPrefPath("Hopline", "Hopline") gives on Linux, made here so that a headless run
// does not load SDL for it: $XDG_DATA_HOME/Hopline/Hopline/, else $HOME/.local/share/Hopline/Hopline/,
// each folder on the way made (0700); "./" when there is neither or a folder cannot be made.
std::string SettingsStore::DefaultFile() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string dir;
    if (xdg && *xdg) dir = xdg, dir += dir.back() == '/' ? "" : "/";
    else if (home && *home) dir = home, dir += dir.back() == '/' ? ".local/share/" : "/.local/share/";
    else return "./settings.json";
    dir += "Hopline/Hopline/";
    for (size_t at = dir.find('/', 1); at != std::string::npos; at = dir.find('/', at + 1))
        if (::mkdir(dir.substr(0, at).c_str(), 0700) != 0 && errno != EEXIST) return "./settings.json";
    return dir + "settings.json";
}
#endif

std::string SettingsStore::Open(const std::string& file) {
    Store& s = S();
    s.file = file;
    s.saveFile = file;
    s.values.clear();
    s.lastSaveFailed = false;
    s.stamp = {};
    std::string text, why;
    ReadResult r = ReadFile(file, text, why);
    if (r == ReadResult::Missing) return "";
    if (r == ReadResult::Ok) {
        if (ReadValues(text, s.values, why)) {
            Remember(s.stamp, file, text);
            return "";
        }
        s.values.clear();
        std::string aside, copyWhy;
        if (KeepAside(file, text, aside, copyWhy)) {
            std::string msg = "Settings file " + file + " is unreadable (" + why + "); kept as " + aside;
            Log::Error(msg);
            return msg;
        }
        why += "; no copy could be made: " + copyWhy;
    }
    // What could not be read (or kept) is never written over: this run saves beside it. A side file
    // left by an earlier such run holds that run's progress, so it is read back.
    s.saveFile = file + ".side";
    std::string sideText, sideWhy;
    bool sideRead =
        ReadFile(s.saveFile, sideText, sideWhy) == ReadResult::Ok && ReadValues(sideText, s.values, sideWhy);
    if (!sideRead) s.values.clear();
    std::string msg = "Settings file " + file + " cannot be read (" + why + "); it is left as it is and this run " +
                      (sideRead ? "continues from and saves to " : "saves to ") + s.saveFile;
    Log::Error(msg);
    return msg;
}

const std::string& SettingsStore::File() { return S().file; }
const std::string& SettingsStore::SaveFile() { return S().saveFile; }

bool SettingsStore::HasKey(const std::string& key) { return S().values.count(key) > 0; }

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) {
    auto it = S().values.find(key);
    if (it == S().values.end()) return fallback;
    return it->second.is_string() ? it->second.get<std::string>() : it->second.dump();
}

void SettingsStore::SetString(const std::string& key, const std::string& value) { S().values[key] = value; }

int SettingsStore::GetInt(const std::string& key, int fallback) {
    std::string text = GetString(key, "");
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return fallback;
    return static_cast<int>(v);
}

void SettingsStore::SetInt(const std::string& key, int value) { S().values[key] = std::to_string(value); }
void SettingsStore::DeleteKey(const std::string& key) { S().values.erase(key); }
void SettingsStore::DeleteAll() { S().values.clear(); }
bool SettingsStore::LastSaveFailed() { return S().lastSaveFailed; }

void SettingsStore::Close() {
    S().values.clear();
    S().file.clear();
    S().saveFile.clear();
    S().lastSaveFailed = false;
}

bool SettingsStore::Save() {
    Store& s = S();
    if (s.saveFile.empty()) return false;
    s.lastSaveFailed = true;
    Json j = Json::object();
    for (const auto& [k, v] : s.values) j[k] = v;
    std::string text = j.dump(2) + "\n";

    // A store reached through a symbolic link is saved where the link points, and the link stays.
    std::string target = s.saveFile;
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
        if (!ec) target = real.string();
    }
    auto st = std::filesystem::status(target, ec);
    if (st.type() != std::filesystem::file_type::not_found && st.type() != std::filesystem::file_type::regular && !ec) {
        Log::Error("Settings not saved: " + target + " is not a regular file; it is left as it is");
        return false;
    }
    if (Unchanged(s.stamp, target, text)) {
        s.lastSaveFailed = false;
        return true;
    }
    std::string dir = Folder(target);
    std::filesystem::create_directories(dir, ec);
    if (const FileReplace r = ReplaceFile(target, text, FileAccess::Private); !r) {
        if (r.step == FileReplace::Step::Create)
            Log::Error("Settings not saved: cannot write in " + dir + ": " + std::strerror(r.error) +
                       "; the stored record is unchanged");
        else
            Log::Error("Settings not saved: " + target + ": " + std::strerror(r.error) +
                       "; the stored record is unchanged");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // The page keeps the store's folder in the browser's storage; it is written out after each save.
    EM_ASM(if (Module.hoplineSaved) Module.hoplineSaved(););
#endif
    Remember(s.stamp, target, text);
    s.lastSaveFailed = false;
    return true;
}

}  // namespace hop
