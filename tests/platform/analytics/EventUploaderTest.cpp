// Delivery of app events to a loopback collector: batches and their ids, what a failing collector
// does to the queue, a corrupt queue, and processes killed at random moments while they upload.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "platform/analytics/AppEvents.h"
#include "platform/analytics/EventUploader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/net/WebRequest.h"
#include "support/HttpServer.h"
#include "support/TestSupport.h"

// Runs the event uploader against a local HTTP server and compares what was queued with what the
// server received. Event builds the entries, Received reads the server's requests back into sets,
// and Drain runs frames with short real sleeps, because a post needs both. The last test starts
// copies of its own program that run KilledChild on one shared queue directory, reads from a pipe
// what they logged and kills them. Those copies receive their settings through the environment,
// which is why environ is declared here.
extern char** environ;

using hoptest::HttpReply;
using hoptest::HttpServer;

namespace {

// (run, seq) of every event the collector received, with the batches' install ids.
struct Delivered {
    // The run is part of the key because sequence numbers start again at 1 in a new run. Being a
    // set, it counts an event that was sent twice as one.
    std::set<std::pair<std::string, int64_t>> events;
    std::set<std::string> installs;
    // Counts posts, repeats included, so it shows resending that the set above hides.
    int batches = 0;
};

// Looks at what arrived and not at how it was answered: a batch refused with a 500 is counted too.
Delivered Received(const HttpServer& server) {
    Delivered d;
    for (const hoptest::HttpRequest& r : server.Requests()) {
        hop::Json j;
        std::string err;
        // Requests that are not posts or whose body does not parse are passed over.
        if (r.method != "POST" || !hop::ParseJson(r.body, j, err)) continue;
        ++d.batches;
        d.installs.insert(j["install"].get<std::string>());
        for (const hop::Json& e : j["events"]) d.events.insert({j["run"].get<std::string>(), e["seq"].get<int64_t>()});
    }
    return d;
}

// The number sets the other fields as well: 2 gives level "2" and time 1.0.
std::string Event(int64_t seq) {
    const hop::AppEventParams params{{"level", std::to_string(seq)}};
    return hop::AppEvents::EventJson(seq, 0.5 * static_cast<double>(seq), "level_start", &params);
}

// Frames until nothing is queued or in flight (bounded).
void Drain(int maxFrames = 600) {
    // Running out of rounds is no failure in itself, so callers check Pending afterwards. The
    // sleep gives the server real time to answer.
    for (int i = 0; i < maxFrames && (hop::EventUploader::Pending() > 0 || hop::WebRequests::InFlight() > 0); ++i) {
        hoptest::RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class EventUploaderTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Runs even when an ASSERT has ended the test early, so no uploader is left for the next
        // one.
        hop::EventUploader::Stop(0);
        hoptest::ResetEngine();
    }
    hoptest::TempDir dir;
};

TEST_F(EventUploaderTest, BatchesCarryTheIdsAndLeaveTheQueueOnlyWhenAnswered2xx) {
    // Atomic because the server answers from another thread while the test runs frames and later
    // changes the value.
    std::atomic<int> status{500};
    HttpServer server([&](const hoptest::HttpRequest&) {
        HttpReply r;
        r.status = status;
        return r;
    });
    std::string err;
    ASSERT_TRUE(hop::EventUploader::Start(server.Url("/collect"), dir.Path(), err)) << err;
    const std::string install = hop::EventUploader::InstallId();
    const std::string run = hop::EventUploader::RunId();
    for (int64_t seq = 1; seq <= 60; ++seq) hop::EventUploader::Enqueue(Event(seq));

    // The collector fails: the events stay, and the next post waits (1 s first).
    for (int i = 0; i < 100 && server.Requests().empty(); ++i) {
        hoptest::RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Pending stays at 60, so all 60 rounds run, and their 1 ms sleeps are short enough to end
    // within the 1 s wait.
    Drain(60);
    EXPECT_EQ(hop::EventUploader::Pending(), 60u);
    EXPECT_EQ(server.Requests().size(), 1u) << "backing off";

    status = 204;
    // The wait is measured in real time, so sleeping ends it although no frame runs meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Drain();
    EXPECT_EQ(hop::EventUploader::Pending(), 0u);
    Delivered d = Received(server);
    EXPECT_EQ(d.installs, std::set<std::string>{install});
    // The failed batch was sent again, so some events arrived twice; the set still holds 60.
    EXPECT_EQ(d.events.size(), 60u);
    EXPECT_TRUE(d.events.count({run, 1}) && d.events.count({run, 60}));
    // The first post was answered 500 and counts too, hence one more than the two that succeeded.
    EXPECT_EQ(d.batches, 1 + 2) << "60 events go as batches of 50 and 10";
    std::string queue;
    // The file is still there after delivery, but empty.
    ASSERT_TRUE(hop::ReadTextFile(hop::EventUploader::QueueFile(dir.Path()), queue));
    EXPECT_EQ(queue, "");

    // The install id stays; each start is a new run.
    hop::EventUploader::Stop(0);
    // Same directory as before: the install id is found again there, while the run id is made
    // anew.
    ASSERT_TRUE(hop::EventUploader::Start(server.Url("/collect"), dir.Path(), err));
    EXPECT_EQ(hop::EventUploader::InstallId(), install);
    EXPECT_NE(hop::EventUploader::RunId(), run);
}

TEST_F(EventUploaderTest, AHangingOrDroppingCollectorHoldsNoFrameAndLosesNothing) {
    for (HttpReply::Mode mode : {HttpReply::Mode::Hang, HttpReply::Mode::Drop}) {
        // A directory of its own for each mode, so the event left by the first is not queued in
        // the second.
        hoptest::TempDir d;
        HttpServer server([&](const hoptest::HttpRequest&) {
            HttpReply r;
            r.mode = mode;
            return r;
        });
        hop::WebRequests::SetWaitForAwaited(true);  // as in a headless run: still, uploads are never waited for
        std::string err;
        ASSERT_TRUE(hop::EventUploader::Start(server.Url("/collect"), d.Path(), err)) << err;
        hop::EventUploader::Enqueue(Event(1));
        for (int i = 0; i < 200 && server.Requests().empty(); ++i) {
            hoptest::RunFrames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(server.Requests().size(), 1u);
        hoptest::RunFrames(5);
        // Checked for Hang alone, because a dropped connection ends its request.
        if (mode == HttpReply::Mode::Hang) {
            EXPECT_EQ(hop::WebRequests::InFlight(), 1) << "frames went on meanwhile";
        }
        EXPECT_EQ(hop::EventUploader::Pending(), 1u);
        // Stopped here and not left to TearDown, which runs after this round's server and
        // directory are gone.
        hop::EventUploader::Stop(0);
        // The setting is shared by the whole process, so it is put back for the tests that follow.
        hop::WebRequests::SetWaitForAwaited(false);
        // Still queued on disk for the next run.
        std::string queue;
        ASSERT_TRUE(hop::ReadTextFile(hop::EventUploader::QueueFile(d.Path()), queue));
        EXPECT_NE(queue.find("\"seq\":1"), std::string::npos);
    }
}

TEST_F(EventUploaderTest, ACorruptQueueIsKeptAsideAndItsReadableEventsStillGo) {
    HttpServer server([](const hoptest::HttpRequest&) { return HttpReply{}; });
    const std::string queue = hop::EventUploader::QueueFile(dir.Path());
    // Written before Start, which is when the queue is read. Two of the four lines are whole; one
    // is no JSON, and the last breaks off inside a key.
    dir.Write("events-queue.jsonl", "{\"run\":\"r1\",\"event\":" + Event(1) +
                                        "}\nnot json at all\n{\"run\":\"r1\",\"event\":" + Event(2) +
                                        "}\n{\"run\":\"r1\",\"ev");  // the last line torn by a kill
    hoptest::LogCapture log;
    std::string err;
    ASSERT_TRUE(hop::EventUploader::Start(server.Url("/collect"), dir.Path(), err)) << err;
    EXPECT_TRUE(log.Contains("kept aside as " + queue + ".unreadable"));
    std::string aside;
    ASSERT_TRUE(hop::ReadTextFile(queue + ".unreadable", aside));
    // The copy holds the unreadable text itself, so nothing is thrown away.
    EXPECT_NE(aside.find("not json at all"), std::string::npos);
    EXPECT_EQ(hop::EventUploader::Pending(), 2u);
    Drain();
    // The events go out under the run stored with them, "r1", and not under the id of the run that
    // sends them.
    EXPECT_EQ(Received(server).events, (std::set<std::pair<std::string, int64_t>>{{"r1", 1}, {"r1", 2}}));
}

// The killed process of the test below: logs events one after another, uploading meanwhile, and tells
// the parent (on fd 3) each event that has been logged.
TEST_F(EventUploaderTest, DISABLED_KilledChild) {
    // The DISABLED_ prefix keeps this out of ordinary runs; without the variable it returns at
    // once, even when disabled tests are asked for.
    const char* url = std::getenv("HOPLINE_UPLOAD_CHILD_URL");
    if (!url) return;
    std::string err;
    // Leaves without destructors or TearDown; the code 3 marks a failed start and 4 a failed write
    // to the parent.
    if (!hop::EventUploader::Start(url, std::getenv("HOPLINE_UPLOAD_CHILD_DIR"), err)) std::_Exit(3);
    const std::string run = hop::EventUploader::RunId() + "\n";
    // The run id goes first, because the parent takes the first line as the run for the numbers
    // that follow.
    if (::write(3, run.data(), run.size()) < 0) std::_Exit(4);
    for (int64_t seq = 1;; ++seq) {
        // Enqueue comes before the acknowledgement. The other way round, a kill between the two
        // would report an event that was never queued, and the parent would count it as lost.
        hop::EventUploader::Enqueue(Event(seq));
        const std::string ack = std::to_string(seq) + "\n";
        if (::write(3, ack.data(), ack.size()) < 0) std::_Exit(4);
        // No engine frames run in this process, so the uploader and the web requests are polled by
        // hand.
        hop::EventUploader::Poll();
        hop::WebRequests::Poll();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

TEST_F(EventUploaderTest, KilledAtRandomMomentsEveryLoggedEventArrives) {
    // A fixed seed gives the same series of delays on each run, though the moment a kill lands
    // still varies with timing.
    std::mt19937 rng(12);
    // The collector answers most posts, fails some and drops some mid-request.
    std::atomic<int> answer{0};
    std::atomic<bool> flaky{true};
    HttpServer server([&](const hoptest::HttpRequest&) {
        HttpReply r;
        // Goes round 0 to 4, so of five posts in a row the fourth gets a 500 and the fifth is
        // dropped. The count runs on across the children.
        const int k = answer++ % 5;
        if (flaky && k == 3) r.status = 500;
        if (flaky && k == 4) r.mode = HttpReply::Mode::Drop;
        return r;
    });
    const std::string url = server.Url("/collect");
    std::set<std::pair<std::string, int64_t>> logged;
    // The children run one after another in the same directory, so each starts with what the one
    // before left queued.
    for (int kill = 0; kill < 12; ++kill) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child writes to descriptor 3, so the pipe's write end is placed there.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        const std::string env1 = "HOPLINE_UPLOAD_CHILD_URL=" + url, env2 = "HOPLINE_UPLOAD_CHILD_DIR=" + dir.Path();
        std::vector<char*> envp;
        // The child's environment is a copy of this one plus two entries. The pointers lead into
        // env1 and env2, which therefore have to live until the spawn.
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        envp.push_back(const_cast<char*>(env1.c_str()));
        envp.push_back(const_cast<char*>(env2.c_str()));
        // posix_spawn finds the end of the list by this null.
        envp.push_back(nullptr);
        char filter[] = "--gtest_filter=EventUploaderTest.DISABLED_KilledChild";
        char disabled[] = "--gtest_also_run_disabled_tests";
        // On Linux this link leads to the running program, so the child is the same test binary
        // wherever it lies.
        char self[] = "/proc/self/exe";
        char* argv[] = {self, filter, disabled, nullptr};
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The kill lands at a random moment after the child has begun logging (its start-up time
        // varies with the machine's load and the sanitizers), not at a fixed time after the spawn.
        std::string acks;
        char buf[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Eight line ends are the run id and seven events, so the child is known to be logging.
        // The deadline ends the wait if it never gets there.
        while (std::count(acks.begin(), acks.end(), '\n') < 8 && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            // Waits 100 ms at most, so that the deadline is looked at even when nothing arrives.
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            acks.append(buf, static_cast<size_t>(n));
        }
        // The child goes on logging and uploading during this pause of 0 to 90 ms; its reports
        // wait in the pipe.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 90)(rng)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // Collects what the child reported up to its death. The read ends because the parent
        // closed its own write end and the child's went with the process.
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) acks.append(buf, static_cast<size_t>(n));
        ::close(fds[0]);
        std::istringstream in(acks);
        std::string run;
        std::getline(in, run);
        // Writes this short enter a pipe whole, so a kill leaves no half number here that would
        // parse as another event.
        for (std::string line; std::getline(in, line);) logged.insert({run, std::stoll(line)});
    }
    // Without a fair number of events the check for lost ones would pass while proving nothing.
    ASSERT_GT(logged.size(), 50u) << "the children logged events before they were killed";
    EXPECT_GT(Received(server).events.size(), 0u) << "and uploaded some meanwhile";

    // The next run sends what the killed ones left queued.
    flaky = false;
    std::string err;
    // The parent itself is now the uploader, in the directory the children used.
    ASSERT_TRUE(hop::EventUploader::Start(url, dir.Path(), err)) << err;
    // Up to 3000 rounds of 2 ms, about 6 s at least, which leaves room for a wait between posts.
    for (int i = 0; i < 3000 && hop::EventUploader::Pending() > 0; ++i) {
        hoptest::RunFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const Delivered d = Received(server);
    std::vector<std::pair<std::string, int64_t>> lost;
    // Compares in one direction only: a child killed between queueing and reporting leaves an
    // event that arrives without being in logged, and that is allowed.
    for (const auto& e : logged)
        if (!d.events.count(e)) lost.push_back(e);
    EXPECT_TRUE(lost.empty()) << lost.size() << " of " << logged.size() << " logged events never arrived";
    // The twelve children and the final run share one directory, and so one install id.
    EXPECT_EQ(d.installs.size(), 1u);
}

}  // namespace
