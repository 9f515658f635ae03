// The connectivity probe against a loopback server: what counts as online, and that the request is
// released exactly once however the routine ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/net/WebRequest.h"
#include "support/HttpServer.h"
#include "support/TestSupport.h"
#include "ui/ConnectionProbe.h"

using namespace Root::Scripts::UI;
using hoptest::HttpReply;
using hoptest::HttpServer;

namespace {

// An empty component that gives the probe's routine an owner, which tests can then stop, destroy
// or deactivate.
class ProbeHost final : public hop::Component {
public:
    HOP_COMPONENT(ProbeHost)
};

// Starts one probe as it is built, in a scene of its own. Loading that scene resets the engine, so
// a new ProbeRun also ends what the one before had running. The callback holds this object's
// address: the run must not be moved, and must outlive the routine's last frame.
struct ProbeRun {
    hoptest::TempDir dir;
    ProbeHost* host = nullptr;
    // Empty until the callback runs, which keeps "no answer" apart from "offline".
    std::optional<bool> answer;
    int calls = 0;
    // The start value of -1 equals no frame count, so a missing answer also fails the timing
    // check.
    int64_t answeredAt = -1;
    hop::RoutineHandle handle;

    explicit ProbeRun(const std::string& url) {
        hoptest::LoadEmptyScene(dir);
        host = hop::Engine::ActiveScene()->CreateObject("Screen")->AddComponent<ProbeHost>();
        // The routine takes no address of its own, so the shared one is set before the routine is
        // made.
        ConnectionProbe::address = url;
        handle = host->StartRoutine(CheckInternetConnection([this](bool online) {
            answer = online;
            ++calls;
            answeredAt = hop::Time::FrameCount();
        }));
    }
};

// Headless runs wait for awaited requests, so the answer comes in the first frame after the send.
struct ProbeFrameExact : ::testing::Test {
    void SetUp() override { hop::WebRequests::SetWaitForAwaited(true); }
    // The waiting and offline switches belong to the process; left on, they would change the tests
    // that follow.
    void TearDown() override {
        hop::WebRequests::SetWaitForAwaited(false);
        hop::WebRequests::SetOffline(false);
        hoptest::ResetEngine();
    }
};

TEST_F(ProbeFrameExact, OnlineOnlyWhenThePageAnswersBelow400) {
    // Paths without a rule get the default reply, a 200 with an empty body.
    HttpServer server([](const hoptest::HttpRequest& r) {
        HttpReply reply;
        if (r.path == "/ok") reply.status = 200;
        if (r.path == "/moved") reply = {HttpReply::Mode::Answer, 301, "", "/ok"};
        if (r.path == "/missing") reply.status = 404;
        if (r.path == "/broken") reply.status = 500;
        if (r.path == "/dropped") reply.mode = HttpReply::Mode::Drop;
        return reply;
    });
    struct Case {
        std::string url;
        bool online;
    };
    const Case cases[] = {
        {server.Url("/ok"), true},       {server.Url("/moved"), true},  // followed to the 200
        {server.Url("/missing"), false}, {server.Url("/broken"), false},
        {server.Url("/dropped"), false}, {"http://127.0.0.1:" + std::to_string(HttpServer::RefusedPort()) + "/", false},
    };
    for (const Case& c : cases) {
        ProbeRun run(c.url);
        // The routine was started in the constructor, and no frame has run since; the answer is
        // due exactly one frame after this count.
        const int64_t sent = hop::Time::FrameCount();
        hoptest::RunFrames(1);
        EXPECT_EQ(run.calls, 1) << c.url;
        EXPECT_EQ(run.answer, c.online) << c.url;
        EXPECT_EQ(run.answeredAt, sent + 1) << c.url;
        EXPECT_EQ(hop::WebRequests::Live(), 0) << c.url;
    }
    // The redirect was fetched as two GETs; every probe is a fresh GET.
    int gets = 0;
    for (const auto& r : server.Requests()) gets += r.method == "GET";
    // /ok, /missing, /broken and /dropped make four requests and /moved makes two, the second to
    // /ok. The dropped one counts because the server records a request before it replies; the
    // refused port belongs to no server and adds nothing.
    EXPECT_EQ(gets, 6);
}

TEST_F(ProbeFrameExact, AirplaneModeAnswersOfflineWithoutTouchingTheNetwork) {
    // This server would answer 200, so an offline answer has to come from the switch, and the
    // empty request list shows that nothing was sent.
    HttpServer server([](const hoptest::HttpRequest&) { return HttpReply{}; });
    hop::WebRequests::SetOffline(true);
    ProbeRun run(server.Url("/ok"));
    hoptest::RunFrames(1);
    EXPECT_EQ(run.answer, false);
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(hop::WebRequests::Live(), 0);
}

// A plain TEST, without the fixture that waits for awaited requests: the server here does not
// answer, and the routine must be caught in the middle of its wait. One server serves the three
// rounds, so its totals are expected to grow to road + 1.
TEST(ConnectionProbeTest, StoppedOrHostGoneWhileWaitingReleasesTheRequestAndNeverAnswers) {
    HttpServer server([](const hoptest::HttpRequest&) {
        HttpReply hang;
        hang.mode = HttpReply::Mode::Hang;
        return hang;
    });
    for (int road = 0; road < 3; ++road) {  // stopped by handle, host removed, host's object deactivated
        ProbeRun run(server.Url("/slow"));
        // The request travels on real time, so frames alternate with 2 ms sleeps until the server
        // has it, for at most 200 tries.
        for (int i = 0; i < 200 && server.Requests().size() < static_cast<size_t>(road + 1); ++i) {
            hoptest::RunFrames(1);
            usleep(2000);
        }
        ASSERT_EQ(server.Requests().size(), static_cast<size_t>(road + 1));
        EXPECT_EQ(hop::WebRequests::InFlight(), 1);
        if (road == 0) run.host->StopRoutine(run.handle);
        if (road == 1) hop::Destroy(run.host->GetGameObject());
        if (road == 2) run.host->GetGameObject()->SetActive(false);
        // Frames run after the stop give a late answer the chance to show itself; calls must still
        // be 0.
        hoptest::RunFrames(2);
        EXPECT_EQ(run.calls, 0) << road;
        EXPECT_EQ(hop::WebRequests::Live(), 0) << road;
        EXPECT_EQ(hop::WebRequests::InFlight(), 0) << road;
        // The abort closed the connection the server was holding.
        for (int i = 0; i < 200 && server.HangsEnded() < road + 1; ++i) usleep(2000);
        EXPECT_EQ(server.HangsEnded(), road + 1) << road;
    }
    // Without a fixture there is no TearDown to reset the engine.
    hoptest::ResetEngine();
}

// ProbeRun is not used because the callback has to throw. The exception must end up in the log
// instead of leaving RunFrames, and the request must be released all the same.
TEST_F(ProbeFrameExact, ACallbackThatThrowsStillReleasesTheRequestOnce) {
    HttpServer server([](const hoptest::HttpRequest&) { return HttpReply{}; });
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    auto* host = hop::Engine::ActiveScene()->CreateObject("Screen")->AddComponent<ProbeHost>();
    ConnectionProbe::address = server.Url("/ok");
    // Installed after the scene has loaded, so the capture holds lines from the probe's start
    // onwards.
    hoptest::LogCapture log;
    host->StartRoutine(CheckInternetConnection([](bool) { throw std::runtime_error("screen gone wrong"); }));
    hoptest::RunFrames(2);
    EXPECT_TRUE(log.Contains("screen gone wrong"));
    EXPECT_EQ(hop::WebRequests::Live(), 0);
}

}  // namespace
