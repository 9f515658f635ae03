#include "platform/services/SettingsStore.h"

#include <SDL2/SDL_filesystem.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/engine/Json.h"
#include "platform/engine/Log.h"

namespace hop {

namespace {
struct Store {
    std::string file;
    std::map<std::string, std::string> values;
};
Store& S() {
    static Store s;
    return s;
}

bool WriteAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        off += static_cast<size_t>(n);
    }
    return true;
}
}  // namespace

std::string SettingsStore::DefaultFile() {
    char* pref = SDL_GetPrefPath("Hopline", "Hopline");
    std::string dir = pref ? pref : "./";
    SDL_free(pref);
    return dir + "settings.json";
}

std::string SettingsStore::Open(const std::string& file) {
    Store& s = S();
    s.file = file;
    s.values.clear();
    std::string text;
    if (!ReadTextFile(file, text)) return "";
    Json j;
    std::string err;
    bool ok = ParseJson(text, j, err);
    if (ok && !j.is_object()) {
        ok = false;
        err = "not a JSON object";
    }
    if (ok) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it->is_string()) s.values[it.key()] = it->get<std::string>();
        }
        return "";
    }
    std::string aside = file + ".unreadable";
    std::error_code ec;
    std::filesystem::copy_file(file, aside, std::filesystem::copy_options::overwrite_existing, ec);
    std::string msg = "Settings file " + file + " is unreadable (" + err + "); kept as " + aside;
    Log::Error(msg);
    return msg;
}

const std::string& SettingsStore::File() { return S().file; }

bool SettingsStore::HasKey(const std::string& key) { return S().values.count(key) > 0; }

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) {
    auto it = S().values.find(key);
    return it == S().values.end() ? fallback : it->second;
}

void SettingsStore::SetString(const std::string& key, const std::string& value) { S().values[key] = value; }

int SettingsStore::GetInt(const std::string& key, int fallback) {
    auto it = S().values.find(key);
    if (it == S().values.end()) return fallback;
    try {
        return std::stoi(it->second);
    } catch (...) {
        return fallback;
    }
}

void SettingsStore::SetInt(const std::string& key, int value) { S().values[key] = std::to_string(value); }
void SettingsStore::DeleteKey(const std::string& key) { S().values.erase(key); }
void SettingsStore::DeleteAll() { S().values.clear(); }
void SettingsStore::Close() {
    S().values.clear();
    S().file.clear();
}

bool SettingsStore::Save() {
    Store& s = S();
    if (s.file.empty()) return false;
    Json j = Json::object();
    for (const auto& [k, v] : s.values) j[k] = v;
    std::string text = j.dump(2) + "\n";
    std::filesystem::path target(s.file);
    std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string tmp = s.file + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        Log::Error("Settings not saved: cannot write " + tmp + ": " + std::strerror(errno));
        return false;
    }
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(tmp.c_str(), s.file.c_str()) != 0) {
        Log::Error("Settings not saved: " + s.file + ": " + std::strerror(errno));
        ::unlink(tmp.c_str());
        return false;
    }
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace hop
