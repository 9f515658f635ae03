// The whole game with house ads and analytics, headless, by the real binary: level 1 won by its
// committed line, the reward multiplied through a watched rewarded ad, the events written to a file and
// posted to a loopback collector. The taps' frames follow level 1's winning line (its complete screen
// is up by frame 520); when that line changes, find them again with --dump-state.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/GameRun.h"
#include "support/HttpServer.h"
#include "support/LevelPlay.h"
#include "support/TestSupport.h"

namespace {

struct AdRun {
    hoptest::GameRun game;
    std::vector<std::string> events;  // "name {params}"
};

// Level 1's winning line, then a tap on `button` (centre [x, y]) when the complete screen is up and,
// 5.5 s later, a tap on the rewarded ad's close button.
AdRun Play(const hoptest::HttpServer& server, const hop::Json& button, const std::string& extra = "") {
    hoptest::TempDir dir;
    const std::string events = dir.File("events.jsonl");
    AdRun run;
    run.game = hoptest::RunGame({.level = 1,
                                 .frames = 1000,
                                 .inputFile = hoptest::PlayScript("level_1_win.json"),
                                 .taps = {{520, button}, {850, {960, 1590}}},  // adCloseBtn: the card's upper right
                                 .flags = "--ads house --probe-url " + server.Url("/") + " --events " +
                                          hoptest::ShellQuoted(events) + " " + extra,
                                 .trace = false});
    std::string lines;
    hop::ReadTextFile(events, lines);
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        hop::Json j = hop::Json::parse(line);
        run.events.push_back(j["name"].get<std::string>() + " " + j["params"].dump());
    }
    return run;
}

TEST(HouseAdsPlayTest, TheMultiplierIsTakenThroughAWatchedHouseAd) {
    hoptest::HttpServer server([](const hoptest::HttpRequest&) { return hoptest::HttpReply{}; });
    const AdRun plain = Play(server, {540, 537});  // collectBtn
    ASSERT_EQ(plain.game.rc, 0) << plain.game.log;
    const AdRun watched = Play(server, {540, 787}, "--events-url " + server.Url("/collect"));  // collectMultiplierBtn
    ASSERT_EQ(watched.game.rc, 0) << watched.game.log;
    const hop::Json& plainDump = plain.game.dump;
    const hop::Json& dump = watched.game.dump;

    // The reward paid three times over, the next level built, no ad left on screen.
    const int32_t plainCoins = plainDump["player"]["softCurrency"].get<int32_t>();
    EXPECT_GT(plainCoins, 0);
    EXPECT_EQ(dump["player"]["softCurrency"].get<int32_t>(), 3 * plainCoins) << watched.game.log;
    EXPECT_EQ(dump["player"]["currentLevel"], 2);
    EXPECT_EQ(dump["level"], 2);
    EXPECT_TRUE(dump["ad"].is_null());

    ASSERT_EQ(watched.events.size(), 4u) << watched.game.log;
    EXPECT_EQ(watched.events[0], R"(level_start {"level":"2"})");
    EXPECT_EQ(watched.events[1].substr(0, 44), R"(level_finish {"level":"2","result":"Win","ti)");
    hop::Json started = hop::Json::parse(watched.events[2].substr(watched.events[2].find('{')));
    hop::Json watch = hop::Json::parse(watched.events[3].substr(watched.events[3].find('{')));
    EXPECT_EQ(watched.events[2].substr(0, 18), "video_ads_started ");
    EXPECT_EQ(started["placement"], "Multiplier X 3");
    EXPECT_EQ(started["result"], "start");
    EXPECT_EQ(started["ad_type"], "Rewarded");
    EXPECT_EQ(watched.events[3].substr(0, 16), "video_ads_watch ");
    EXPECT_EQ(watch["result"], "watched");
    EXPECT_EQ(watch["placement"], "Multiplier X 3");

    // The same four events reached the collector, numbered 1 to 4 in one run.
    std::vector<int64_t> seqs;
    for (const hoptest::HttpRequest& r : server.Requests()) {
        if (r.method != "POST") continue;
        hop::Json batch = hop::Json::parse(r.body);
        for (const hop::Json& e : batch["events"]) seqs.push_back(e["seq"].get<int64_t>());
    }
    std::sort(seqs.begin(), seqs.end());
    EXPECT_EQ(seqs, (std::vector<int64_t>{1, 2, 3, 4}));
}

}  // namespace
