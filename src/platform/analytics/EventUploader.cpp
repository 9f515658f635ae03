/*
 * Moves logged events to an HTTP collector, one batch at a time, with a disk file mirroring what
 * is still owed. Start loads that file into pending and registers the uploader with the engine,
 * whose frames then call Poll; Enqueue adds to the file and to pending's back. Poll either takes
 * the answer of the post in flight or sends a new one built from pending's front. Only a delivered
 * batch is erased, after which the file is rewritten from pending. Everything shares one static
 * Uploader, and Enqueue and Poll do nothing unless it is active.
 */
#include "platform/analytics/EventUploader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "platform/net/WebRequest.h"

namespace hop {

namespace {

using Clock = std::chrono::steady_clock;

// Each entry keeps the run it was logged in, because events left by an earlier run are posted
// under that run's id.
struct Entry {
    std::string run;
    std::string event;  // the event's JSON object
};

struct Uploader : EngineSystem {
    bool active = false;
    std::string url;
    std::string queueFile;
    std::string install;
    std::string run;
    int fd = -1;
    std::deque<Entry> pending;
    WebRequest post;
    // New events go to pending's back, so this count stays right while a post is out.
    size_t inFlight = 0;  // events of pending's front carried by post
    Clock::time_point nextAttempt{};
    int failures = 0;

    void OnFrame(float) override { EventUploader::Poll(); }
};

Uploader& U() {
    static Uploader u;
    return u;
}

// Gives 32 lowercase hex digits, 8 from each of four draws. Each snprintf ends with a terminator
// that the next one overwrites; the last falls in buf[32].
std::string RandomId() {
    std::random_device rd;
    char buf[33];
    for (int i = 0; i < 4; ++i) std::snprintf(buf + i * 8, 9, "%08x", static_cast<unsigned>(rd()));
    return std::string(buf, 32);
}

// Replaces file with text; false with errno set when it cannot.
bool Replace(const std::string& file, const std::string& text) {
    const FileReplace r = ReplaceFile(file, text);
    errno = r.error;
    return bool(r);
}

std::string QueueLine(const Entry& e) {
    std::string line = "{\"run\":";
    AppendJsonString(line, e.run);
    line += ",\"event\":";
    line += e.event;
    line += "}\n";
    return line;
}

bool OpenForAppend(Uploader& u) {
    if (u.fd >= 0) ::close(u.fd);
    u.fd = ::open(u.queueFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    return u.fd >= 0;
}

// Writes the queue anew from pending (after a delivery, or to drop a torn last line).
bool RewriteQueue(Uploader& u) {
    std::string text;
    for (const Entry& e : u.pending) text += QueueLine(e);
    if (!Replace(u.queueFile, text)) {
        Log::Error("Analytics queue " + u.queueFile + " not rewritten: " + std::strerror(errno));
        return false;
    }
    // The replace puts a new file under the name, so the old descriptor would go on appending to
    // the one it replaced.
    return OpenForAppend(u);
}

// Reads what earlier runs left. Returns whether the file must be written anew.
bool ReadQueue(Uploader& u) {
    std::string text;
    if (!ReadTextFile(u.queueFile, text)) return false;
    size_t pos = 0, bad = 0;
    bool torn = false;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            torn = true;  // cut by a kill mid-append: that event was never reported as logged
            break;
        }
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        Json j;
        std::string err;
        if (ParseJson(line, j, err) && j.is_object() && j.contains("run") && j["run"].is_string() &&
            j.contains("event") && j["event"].is_object()) {
            u.pending.push_back({j["run"].get<std::string>(), j["event"].dump()});
        } else {
            ++bad;
        }
    }
    if (bad > 0) {
        const std::string aside = u.queueFile + ".unreadable";
        std::error_code ec;
        // The copy is taken before the caller's rewrite drops the bad lines.
        std::filesystem::copy_file(u.queueFile, aside, std::filesystem::copy_options::overwrite_existing, ec);
        Log::Warning("Analytics queue " + u.queueFile + " had " + std::to_string(bad) +
                     " unreadable line(s): kept aside as " + aside + "; a fresh queue starts with the " +
                     std::to_string(u.pending.size()) + " event(s) that could be read");
    }
    // A torn tail needs the rewrite too, or the next append would be glued to it and make one
    // unreadable line.
    return bad > 0 || torn;
}

void SendBatch(Uploader& u) {
    const std::string& run = u.pending.front().run;
    std::string body = "{\"install\":";
    AppendJsonString(body, u.install);
    body += ",\"run\":";
    AppendJsonString(body, run);
    body += ",\"events\":[";
    size_t n = 0;
    for (const Entry& e : u.pending) {
        // The body names its run once, so a batch stops where the run changes: with runs A, A, B
        // queued it carries 2 events and B waits for the next post. 120 events of one run go as
        // 50, 50 and 20.
        if (n == EventUploader::kBatchSize || e.run != run) break;
        if (n) body += ',';
        body += e.event;
        ++n;
    }
    body += "]}";
    u.inFlight = n;
    u.post = WebRequest::Post(u.url, std::move(body));
    u.post.SetTimeout(EventUploader::kPostTimeout);
    u.post.Send();
}

void TakeAnswer(Uploader& u) {
    const bool delivered =
        u.post.Result() == WebResult::Success && u.post.ResponseCode() >= 200 && u.post.ResponseCode() < 300;
    if (delivered) {
        u.pending.erase(u.pending.begin(), u.pending.begin() + static_cast<std::ptrdiff_t>(u.inFlight));
        // If this fails, the file still lists the delivered events, and a later run may post them
        // again under the same seq.
        RewriteQueue(u);
        u.failures = 0;
        u.nextAttempt = Clock::now();
    } else {
        // The wait doubles from 1 s: failures of 0, 1, 2 give 1, 2, 4. The shift stops at 6, where
        // 64 is cut to 60, so a long outage cannot overflow it.
        const double wait = std::min(EventUploader::kMaxBackoff, static_cast<double>(1 << std::min(u.failures, 6)));
        ++u.failures;
        u.nextAttempt = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
        if (u.failures == 1)
            Log::Info("Analytics upload to " + u.url + " failed (" + u.post.Error() + "); " +
                      std::to_string(u.pending.size()) + " event(s) stay queued, retrying with backoff");
    }
    u.post.Dispose();
    u.inFlight = 0;
}

}  // namespace

std::string EventUploader::QueueFile(const std::string& folder) { return folder + "/events-queue.jsonl"; }

bool EventUploader::Start(const std::string& url, const std::string& folder, std::string& error) {
    Uploader& u = U();
    // Closes a previous session without flushing: with 0 seconds the deadline has already passed.
    Stop(0);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    u.url = url;
    u.queueFile = QueueFile(folder);
    u.pending.clear();
    u.failures = 0;
    u.nextAttempt = Clock::now();

    const std::string idFile = folder + "/install-id";
    std::string id;
    if (ReadTextFile(idFile, id)) id.erase(std::remove_if(id.begin(), id.end(), ::isspace), id.end());
    // Anything but the form RandomId makes is replaced by a new id, so the collector sees a new
    // install.
    if (id.size() != 32 || id.find_first_not_of("0123456789abcdef") != std::string::npos) {
        id = RandomId();
        if (!Replace(idFile, id + "\n")) {
            error = "cannot write " + idFile + ": " + std::strerror(errno);
            return false;
        }
    }
    u.install = id;
    u.run = RandomId();

    const bool rewrite = ReadQueue(u);
    if (!(rewrite ? RewriteQueue(u) : OpenForAppend(u))) {
        error = "cannot write the analytics queue " + u.queueFile + ": " + std::strerror(errno);
        return false;
    }
    u.active = true;
    Engine::AddSystem(&u);
    return true;
}

void EventUploader::Stop(double flushSeconds) {
    Uploader& u = U();
    if (!u.active) return;
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(flushSeconds));
    u.nextAttempt = Clock::now();
    // A failed post, even one from before Stop, ends the flush, so the exit does not wait out a
    // backoff.
    while (Clock::now() < deadline && (!u.pending.empty() || u.post.Sent()) && u.failures == 0) {
        // No frames run during this loop, so it drives both the uploader and the web requests
        // itself.
        Poll();
        WebRequests::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    u.post.Dispose();  // what is still in flight stays queued for the next run
    u.inFlight = 0;
    Engine::RemoveSystem(&u);
    if (u.fd >= 0) ::close(u.fd);
    u.fd = -1;
    u.active = false;
    // Clears memory only: the file keeps what was not delivered.
    u.pending.clear();
}

bool EventUploader::Active() { return U().active; }

void EventUploader::Enqueue(const std::string& eventJson) {
    Uploader& u = U();
    if (!u.active) return;
    Entry e{u.run, eventJson};
    const std::string line = QueueLine(e);
    const int err = u.fd < 0 ? EBADF : WriteAll(u.fd, line);
    if (err || ::fdatasync(u.fd) != 0)
        Log::Error("Analytics queue " + u.queueFile + ": event not stored: " + std::strerror(err ? err : errno));
    // Queued in memory even when the disk write failed, so this run can still post it.
    u.pending.push_back(std::move(e));
}

size_t EventUploader::Pending() { return U().pending.size(); }
const std::string& EventUploader::InstallId() { return U().install; }
const std::string& EventUploader::RunId() { return U().run; }

void EventUploader::Poll() {
    Uploader& u = U();
    if (!u.active) return;
    if (u.post.Sent()) {
        if (u.post.IsDone()) TakeAnswer(u);
        return;
    }
    if (u.pending.empty() || Clock::now() < u.nextAttempt) return;
    SendBatch(u);
}

}  // namespace hop
