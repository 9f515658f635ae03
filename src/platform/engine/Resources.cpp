#include "platform/engine/Resources.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <unordered_map>

#include "platform/engine/Files.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"

namespace hop {

namespace {
struct Entry {
    std::shared_ptr<Asset> asset;
    std::string file;
    FileStamp stamp;  // taken before the file was read
};
// Assets by path and type; looked up by a view of the path (no text made to ask).
struct Key {
    std::string path;
    std::type_index type;
};
struct KeyView {
    std::string_view path;
    std::type_index type;
};
struct KeyHash {
    using is_transparent = void;
    size_t operator()(const KeyView& k) const {
        return std::hash<std::string_view>{}(k.path) ^ (k.type.hash_code() * 0x9E3779B97F4A7C15ull);
    }
    size_t operator()(const Key& k) const { return (*this)(KeyView{k.path, k.type}); }
};
struct KeyEqual {
    using is_transparent = void;
    static KeyView View(const Key& k) { return {k.path, k.type}; }
    static KeyView View(const KeyView& k) { return k; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return View(a).type == View(b).type && View(a).path == View(b).path;
    }
};
struct Cache {
    std::string root = "assets";
    std::unordered_map<Key, Entry, KeyHash, KeyEqual> assets;
    std::string lastError;
};
Cache& C() {
    static Cache c;
    return c;
}
}  // namespace

namespace {
FileFaults::Hook& FaultHook() {
    static FileFaults::Hook hook;
    return hook;
}
}  // namespace

void FileFaults::Set(Hook hook) { FaultHook() = std::move(hook); }

int FileFaults::Check(std::string_view op, const std::string& file) {
    const Hook& h = FaultHook();
    return h ? h(op, file) : 0;
}

static std::string LimitText(size_t limit) {
    return limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MB" : std::to_string(limit) + " bytes";
}

ReadResult ReadFile(const std::string& file, std::string& out, std::string& error, size_t limit) {
    out.clear();
    error.clear();
    auto fail = [&](int err) {
        error = std::strerror(err);
        return err == ENOENT || err == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    };
    if (int err = FileFaults::Check("open", file)) return fail(err);
    // Non-blocking, so that opening a FIFO returns at once; it is refused below as not a regular file.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return fail(errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail(errno);
    if (!S_ISREG(st.st_mode)) {
        error = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        return ReadResult::Failed;
    }
    if (static_cast<uint64_t>(st.st_size) > limit) {
        error = "larger than the " + LimitText(limit) + " limit";
        return ReadResult::Failed;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // A regular file that gave all the bytes fstat said it has is read to its end: no read more to
    // see it end. Files that say they are empty (those of /proc) are read on until a read gives
    // nothing, one byte past the limit at most, so that one too large is noticed; a read past the size
    // they gave goes to a small buffer first, so the string is not enlarged (and cleared) for it.
    for (;;) {
        char more[256];
        const bool past = got == out.size();
        if (past && got > 0 && got == static_cast<size_t>(st.st_size)) break;
        if (past && got > limit) {
            out.clear();
            error = "larger than the " + LimitText(limit) + " limit";
            return ReadResult::Failed;
        }
        char* into = past ? more : out.data() + got;
        const size_t room = past ? std::min(sizeof more, limit + 1 - got) : out.size() - got;
        int err = FileFaults::Check("read", file);
        ssize_t n = err ? -1 : ::read(fd, into, room);
        if (n < 0) {
            if (!err) err = errno;
            if (err == EINTR) continue;
            out.clear();
            error = std::strerror(err);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        if (past) {
            out.append(more, static_cast<size_t>(n));
            out.resize(std::min(limit + 1, std::max<size_t>(out.size() * 2, 4096)));
        }
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return ReadResult::Ok;
}

bool ReadTextFile(const std::string& file, std::string& out) {
    std::string error;
    return ReadFile(file, out, error) == ReadResult::Ok;
}

bool Asset::LoadFile(const std::string& file, std::string& error) {
    JsonDoc j;
    if (!LoadJsonFile(file, j, error)) return false;
    try {
        JsonReader r(j.Root(), file);
        Fields(r);
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    return true;
}

void Resources::SetRoot(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    C().root = std::move(dir);
    C().assets.clear();
}

const std::string& Resources::Root() { return C().root; }

std::string Resources::FilePath(std::string_view path, const char* extension) {
    // Made in place: one allocation per path (each asset load asks for one).
    const std::string& root = C().root;
    const size_t ext = std::strlen(extension);
    std::string file;
    file.reserve(root.size() + 1 + path.size() + ext);
    file.append(root).append(1, '/').append(path).append(extension, ext);
    return file;
}

bool Resources::Exists(std::string_view path, const char* extension) {
    std::error_code ec;
    return std::filesystem::is_regular_file(FilePath(path, extension), ec);
}

const std::string& Resources::LastError() { return C().lastError; }

std::shared_ptr<Asset> Resources::LoadAny(std::string_view path, std::type_index type,
                                          const std::function<std::shared_ptr<Asset>()>& make, bool fresh) {
    Cache& c = C();
    c.lastError.clear();
    if (auto it = c.assets.find(KeyView{path, type}); it != c.assets.end()) {
        if (!fresh || it->second.stamp.Same(StampOf(it->second.file))) return it->second.asset;
        c.assets.erase(it);
    }
    // Paths are relative to the assets folder; a path that climbs out of it is not an asset.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string_view::npos) {
        c.lastError = "\"" + std::string(path) + "\" is not an asset path";
        return nullptr;
    }
    std::shared_ptr<Asset> a = make();
    std::string file = FilePath(path, a->Extension());
    // Only a fresh load compares stamps later, so only it takes one before the read (a stat); an entry
    // without one is read again by the first fresh load that asks for it.
    FileStamp stamp;
    if (fresh) {
        stamp = StampOf(file);
        if (!stamp.regular) return nullptr;
    }
    std::string error;
    a->path_ = std::string(path);
    if (!a->LoadFile(file, error)) {
        // What is not there (or not a plain file) gives null without a message: the caller decides.
        if (!fresh && !StampOf(file).regular) return nullptr;
        c.lastError = error;
        Log::Error("Asset not loaded: " + error);
        return nullptr;
    }
    c.assets.emplace(Key{std::string(path), type}, Entry{a, std::move(file), stamp});
    return a;
}

namespace {

// Calls take(name) for each regular file (links followed) in dir.
template <class Take>
void EachFile(const std::string& dir, Take&& take) {
#if defined(__linux__)
    // The entries are read straight into a buffer on the stack: no directory stream, paths or
    // entries made on the heap (the level count lists the level folder once per run).
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    alignas(8) char buf[8192];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buf + at);
            at += e->d_reclen;
            bool regular = e->d_type == DT_REG;
            if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
                struct stat st {};
                regular = ::fstatat(fd, e->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
            }
            if (regular) take(std::string_view(e->d_name));
        }
    }
    ::close(fd);
#else
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file()) take(std::string_view(it->path().filename().string()));
#endif
}

}  // namespace

std::vector<std::string> Resources::List(std::string_view folder, const char* extension) {
    std::vector<std::string> out;
    const std::string dir = C().root + "/" + std::string(folder);
    const std::string_view ext = extension;
    EachFile(dir, [&](std::string_view name) {
        if (name.size() <= ext.size() || name.substr(name.size() - ext.size()) != ext) return;
        const std::string_view base = name.substr(0, name.size() - ext.size());
        out.push_back(folder.empty() ? std::string(base) : std::string(folder) + "/" + std::string(base));
    });
    std::sort(out.begin(), out.end());
    return out;
}

size_t Resources::UnloadUnused() {
    size_t n = 0;
    auto& m = C().assets;
    for (auto it = m.begin(); it != m.end();) {
        if (it->second.asset.use_count() == 1) {
            it = m.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

void Resources::Clear() { C().assets.clear(); }

}  // namespace hop
