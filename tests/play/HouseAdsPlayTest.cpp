// The whole game with house ads and analytics, headless, by the real binary: level 1 won by its
// committed line, the reward multiplied through a watched rewarded ad, the events written to a file and
// posted to a loopback collector. The taps' frames follow level 1's winning line (its complete screen
// is up by frame 520); when that line changes, find them again with --dump-state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "support/HttpServer.h"
#include "support/TestSupport.h"

namespace {

const std::filesystem::path kScripts = std::filesystem::path(__FILE__).parent_path() / "scripts";

struct AdRun {
    int rc = -1;
    std::string log;
    std::vector<std::string> events;  // "name {params}"
    hop::Json dump;
};

// Level 1's winning line, then a tap on `button` (centre x, y) when the complete screen is up and,
// 5.5 s later, a tap on the rewarded ad's close button.
AdRun Play(const hoptest::HttpServer& server, hop::Vec2 button, const std::string& extra = "") {
    hoptest::TempDir dir;
    std::string text, err;
    hop::Json script;
    EXPECT_TRUE(hop::ReadTextFile((kScripts / "level_1_win.json").string(), text));
    EXPECT_TRUE(hop::ParseJson(text, script, err)) << err;
    hop::Json events = script["events"];
    auto tap = [&](int frame, hop::Vec2 p) {
        events.push_back({{"frame", frame}, {"type", "down"}, {"x", p.x}, {"y", p.y}});
        events.push_back({{"frame", frame + 1}, {"type", "up"}, {"x", p.x}, {"y", p.y}});
    };
    tap(520, button);
    tap(850, {960, 1590});  // adCloseBtn: the card's upper right corner
    dir.Write("input.json", hop::Json{{"events", events}}.dump());
    const std::string cmd = std::string("'") + HOPLINE_BINARY + "' --headless --level 1 --frames 1000 --assets '" +
                            HOPLINE_ASSETS_DIR + "' --save '" + dir.File("store") + "' --input '" +
                            dir.File("input.json") + "' --ads house --probe-url " + server.Url("/") + " --events '" +
                            dir.File("events.jsonl") + "' --dump-state '" + dir.File("dump") + "' " + extra + " 2> '" +
                            dir.File("log") + "'";
    AdRun run;
    run.rc = std::system(cmd.c_str());
    hop::ReadTextFile(dir.File("log"), run.log);
    std::string lines;
    hop::ReadTextFile(dir.File("events.jsonl"), lines);
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        hop::Json j = hop::Json::parse(line);
        run.events.push_back(j["name"].get<std::string>() + " " + j["params"].dump());
    }
    hop::ReadTextFile(dir.File("dump"), text);
    hop::ParseJson(text, run.dump, err);
    return run;
}

TEST(HouseAdsPlayTest, TheMultiplierIsTakenThroughAWatchedHouseAd) {
    hoptest::HttpServer server([](const hoptest::HttpRequest&) { return hoptest::HttpReply{}; });
    const AdRun plain = Play(server, {540, 537});  // collectBtn
    ASSERT_EQ(plain.rc, 0) << plain.log;
    const AdRun watched = Play(server, {540, 787}, "--events-url " + server.Url("/collect"));  // collectMultiplierBtn
    ASSERT_EQ(watched.rc, 0) << watched.log;

    // The reward paid three times over, the next level built, no ad left on screen.
    const int32_t plainCoins = plain.dump["player"]["softCurrency"].get<int32_t>();
    EXPECT_GT(plainCoins, 0);
    EXPECT_EQ(watched.dump["player"]["softCurrency"].get<int32_t>(), 3 * plainCoins) << watched.log;
    EXPECT_EQ(watched.dump["player"]["currentLevel"], 2);
    EXPECT_EQ(watched.dump["level"], 2);
    EXPECT_TRUE(watched.dump["ad"].is_null());

    ASSERT_EQ(watched.events.size(), 4u) << watched.log;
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
