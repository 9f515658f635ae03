/*
 * Replaces whole files by way of a temporary neighbour and a rename, and collects the stat facts
 * that tell one version of a file from the next. ReplaceFile runs a fixed chain of create, write,
 * flush, close, rename and folder flush; the first failure is kept and the steps that depend on it
 * are skipped. WriteFileAtomically only turns that outcome into a message. The counter behind the
 * temporary names is shared by threads, hence atomic.
 */
#include "platform/engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/engine/Resources.h"

namespace hop {

FileStamp StampOf(const std::string& path) {
    FileStamp s;
    // The clock is read before the file: a write landing between the two gets a time close to or
    // after takenNs, so the stamp reads as not settled.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    s.takenNs = int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.regular = S_ISREG(st.st_mode);
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<uint64_t>(st.st_size);
    s.modifiedNs = int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec;
    s.changedNs = int64_t{st.st_ctim.tv_sec} * 1'000'000'000 + st.st_ctim.tv_nsec;
    return s;
}

int WriteAll(int fd, std::string_view text) {
    size_t off = 0;
    while (off < text.size()) {
        ssize_t n = ::write(fd, text.data() + off, text.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress and no errno: going round again could loop for ever, so this counts as an
        // I/O error.
        if (n == 0) return EIO;
        off += static_cast<size_t>(n);
    }
    return 0;
}

size_t ReadAt(int fd, void* into, size_t want, int64_t at) {
    size_t have = 0;
    while (have < want) {
        // pread leaves the descriptor's own position alone; after a short read of 4 of 10 bytes
        // the next asks for 6 at at + 4.
        const ssize_t n = ::pread(fd, static_cast<char*>(into) + have, want - have,
                                  static_cast<off_t>(at) + static_cast<off_t>(have));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
    }
    return have;
}

namespace {

std::string Folder(const std::string& file) {
    std::filesystem::path p(file);
    // "save.json" has no parent and gives ".", so the temporary file still lands beside its
    // target, as rename within one file system needs.
    return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// Creates a new temporary file in dir (never an existing one); the descriptor, or -1 with errno set.
int CreateTemporary(const std::string& dir, FileAccess access, std::string& name) {
    static std::atomic<unsigned> counter{0};
    const mode_t mode = access == FileAccess::Private ? 0600 : 0644;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = dir + "/.hopline-save-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a taken name is worth another try; other errors go straight back.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

FileReplace ReplaceFile(const std::string& file, std::string_view text, FileAccess access) {
    using Step = FileReplace::Step;
    const std::string dir = Folder(file);
    std::string tmp;
    int fd = CreateTemporary(dir, access, tmp);
    if (fd < 0) return {errno, Step::Create};
    FileReplace r;
    auto fail = [&](int err, Step step) {
        if (err && !r.error) r = {err, step};
    };
    if (int err = FileFaults::Check("write", file)) fail(err, Step::Write);
    if (!r.error) fail(WriteAll(fd, text), Step::Write);
    if (!r.error) fail(FileFaults::Check("fsync", file), Step::Flush);
    // The contents must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (!r.error && ::fsync(fd) != 0) fail(errno, Step::Flush);
    // Closed even after a failure, so the descriptor is not leaked.
    if (::close(fd) != 0) fail(errno, Step::Flush);
    if (!r.error) fail(FileFaults::Check("rename", file), Step::Rename);
    if (!r.error && ::rename(tmp.c_str(), file.c_str()) != 0) fail(errno, Step::Rename);
    if (r.error) {
        ::unlink(tmp.c_str());
        return r;
    }
    // Makes the rename itself durable. Its result is not reported, since the file is already
    // replaced.
    if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return r;
}

bool WriteFileAtomically(const std::string& file, std::string_view text, std::string& error) {
    const FileReplace r = ReplaceFile(file, text);
    if (r) return true;
    const char* what = r.step == FileReplace::Step::Flush    ? "cannot flush"
                       : r.step == FileReplace::Step::Rename ? "cannot replace"
                                                             : "cannot write";
    error = file;
    error.append(": ").append(what).append(": ").append(std::strerror(r.error));
    return false;
}

}  // namespace hop
