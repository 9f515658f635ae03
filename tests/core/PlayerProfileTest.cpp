/*
 * Drives the player profile against a real store file: text is put under the profile's key,
 * loaded, changed through the profile's calls and saved, then compared with the store, the log and
 * the values raised on the hub. The profile, store, hub and audio are reached through static
 * calls, so their state outlives a test. For that reason each test loads a record before it relies
 * on the profile's values, and listeners unsubscribe when they go out of scope.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/services/Audio.h"
#include "platform/services/Haptics.h"
#include "platform/services/SettingsStore.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;
using hop::SettingsStore;

namespace {

// Saved text is compared with this as a string, so the field order and the lack of spaces count as
// well as the values.
constexpr const char* kNewRecord =
    R"({"softCurrency":0,"currentLevel":1,"audioEnabled":true,"vibrationEnabled":true,"sessionCount":0})";
constexpr const char* kFailedLine = "PlayerProfile:: Failed to load player prefs, creating a new instance";

// A store file of its own per test, and the profile loaded from it.
class PlayerProfileTest : public ::testing::Test {
protected:
    // The directory is a member, so it exists before the store opens and is removed only after
    // TearDown has closed it.
    void SetUp() override { SettingsStore::Open(dir.File("store.json")); }
    void TearDown() override { SettingsStore::Close(); }
    void LoadFrom(const std::string& stored) {
        SettingsStore::SetString(PlayerProfile::PlayerDataKey, stored);
        PlayerProfile::Load();
    }
    hoptest::TempDir dir;
};

// Values heard on the hub.
struct Heard {
    std::vector<int32_t> currency;
    std::vector<bool> audio, vibration;
    void OnCurrency(int32_t v) { currency.push_back(v); }
    void OnAudio(bool v) { audio.push_back(v); }
    void OnVibration(bool v) { vibration.push_back(v); }
    // The hub is given this object's address, so a Heard must stay where it was built for as long
    // as it listens.
    Heard() {
        Hub::SoftCurrencyValueChanged.Subscribe<&Heard::OnCurrency>(this);
        Hub::AudioValueChanged.Subscribe<&Heard::OnAudio>(this);
        Hub::VibrationValueChanged.Subscribe<&Heard::OnVibration>(this);
    }
    // Mirrors the constructor one for one; a subscription left behind would have the hub call into
    // a dead stack object in the next case.
    ~Heard() {
        Hub::SoftCurrencyValueChanged.Unsubscribe<&Heard::OnCurrency>(this);
        Hub::AudioValueChanged.Unsubscribe<&Heard::OnAudio>(this);
        Hub::VibrationValueChanged.Unsubscribe<&Heard::OnVibration>(this);
    }
};

TEST_F(PlayerProfileTest, FirstRunLogsAndSavesTheNewRecordText) {
    hoptest::LogCapture log;
    PlayerProfile::Load();
    EXPECT_TRUE(log.Contains(kFailedLine));
    EXPECT_EQ(PlayerProfile::Data(), PlayerData{});
    PlayerProfile::Save();
    // Closing and reopening makes the check below look at what reached the file, not at what the
    // store held in memory.
    SettingsStore::Close();
    SettingsStore::Open(dir.File("store.json"));
    EXPECT_EQ(SettingsStore::GetString(PlayerProfile::PlayerDataKey), kNewRecord);
    EXPECT_FALSE(SettingsStore::HasKey(PlayerProfile::UnreadableDataKey)) << "nothing was there to keep";
}

TEST_F(PlayerProfileTest, StoredLevelOfOneOrLessIsReadAsOne) {
    struct Case {
        int32_t stored, read;
    };
    // Levels below 1 are raised to 1, down to the smallest int32_t, and those above pass
    // unchanged: -5 reads as 1, 7 as 7.
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{2, 2}, Case{7, 7}, Case{INT32_MIN, 1}}) {
        LoadFrom(R"({"softCurrency":250,"currentLevel":)" + std::to_string(c.stored) +
                 R"(,"audioEnabled":false,"vibrationEnabled":true,"sessionCount":4})");
        EXPECT_EQ(PlayerProfile::CurrentLevel(), c.read) << c.stored;
        EXPECT_EQ(PlayerProfile::SoftCurrency(), 250);
        EXPECT_FALSE(PlayerProfile::AudioEnabled());
        PlayerProfile::Save();
        // The corrected level is what gets written: a stored -5 comes back as 1, while the other
        // fields keep their values.
        EXPECT_EQ(SettingsStore::GetString(PlayerProfile::PlayerDataKey),
                  R"({"softCurrency":250,"currentLevel":)" + std::to_string(c.read) +
                      R"(,"audioEnabled":false,"vibrationEnabled":true,"sessionCount":4})")
            << "sessionCount is written back as read";
    }
}

TEST_F(PlayerProfileTest, UnreadableTextIsKeptAsideAndReplacedByANewRecord) {
    // Each of these fails as a whole record: one is cut off, three are valid JSON but not objects,
    // and 1e400 is too large for a double, so the parse itself fails.
    const char* texts[] = {"{broken", "null", "[1, 2]", "\"text\"", R"({"softCurrency":1e400})"};
    for (const char* text : texts) {
        hoptest::LogCapture log;
        LoadFrom(text);
        EXPECT_TRUE(log.Contains(kFailedLine)) << text;
        EXPECT_EQ(PlayerProfile::Data(), PlayerData{}) << text;
        PlayerProfile::Save();
        EXPECT_EQ(SettingsStore::GetString(PlayerProfile::UnreadableDataKey), text);
        EXPECT_EQ(SettingsStore::GetString(PlayerProfile::PlayerDataKey), kNewRecord);
        // Frees the key for the next text; while it is taken, a new copy goes to a numbered key
        // instead, as the next test shows.
        SettingsStore::DeleteKey(PlayerProfile::UnreadableDataKey);
    }
}

// One mistyped field costs that field only; the text is kept, and a second one never overwrites the first.
TEST_F(PlayerProfileTest, AMistypedFieldIsTheOnlyOneLost) {
    // Starts with a comma and closes the brace, so a case supplies just the opening and its bad
    // first field. The other four must then read as 6, false, true and 4.
    const std::string tail = R"(,"currentLevel":6,"audioEnabled":false,"vibrationEnabled":true,"sessionCount":4})";
    struct Case {
        std::string text;
        PlayerData read;
        const char* field;
    };
    // A number has to be an integer within int32_t: 3000000000 is above 2147483647, -2147483649 is
    // one below the minimum, and 6.0 is refused although its value is whole. A refused or absent
    // field takes its new-record value, so the level falls back to 1 and not 0.
    const Case cases[] = {
        {R"({"softCurrency":"lots")" + tail, {0, 6, false, true, 4}, "softCurrency"},
        {R"({"softCurrency":1.5)" + tail, {0, 6, false, true, 4}, "softCurrency"},
        {R"({"softCurrency":3000000000)" + tail, {0, 6, false, true, 4}, "softCurrency"},
        {R"({"softCurrency":77,"currentLevel":2.5,"audioEnabled":false})", {77, 1, false, true, 0}, "currentLevel"},
        {R"({"softCurrency":77,"currentLevel":6,"audioEnabled":1})", {77, 6, true, true, 0}, "audioEnabled"},
        {R"({"softCurrency":77,"currentLevel":6,"sessionCount":-2147483649})", {77, 6, true, true, 0}, "sessionCount"},
        // The game writes neither: a hand-edited or damaged record.
        {R"({"softCurrency":null)" + tail, {0, 6, false, true, 4}, "softCurrency"},
        {R"({"softCurrency":77,"currentLevel":6.0,"vibrationEnabled":false})", {77, 1, true, false, 0}, "currentLevel"},
    };
    const std::string keys[] = {PlayerProfile::UnreadableDataKey, std::string(PlayerProfile::UnreadableDataKey) + ".2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (const std::string& k : keys) SettingsStore::DeleteKey(k);
        // Occupies the first side key, so the case's text has to go to the ".2" key and leave this
        // one as it was.
        SettingsStore::SetString(keys[0], "an earlier broken record");
        hoptest::LogCapture log;
        LoadFrom(c.text);
        EXPECT_EQ(PlayerProfile::Data(), c.read);
        // Losing one field is logged by its name and must not be reported as a failed load, which
        // would mean a new record.
        EXPECT_FALSE(log.Contains(kFailedLine));
        EXPECT_TRUE(log.Contains(std::string("unreadable fields (") + c.field + ")"));
        EXPECT_EQ(SettingsStore::GetString(keys[0]), "an earlier broken record");
        EXPECT_EQ(SettingsStore::GetString(keys[1]), c.text);
    }
}

TEST_F(PlayerProfileTest, ARecordStoredAsAnObjectIsRead) {
    hoptest::TempDir d;
    // The record is a nested object here, not a string holding JSON. The temporary stream closes
    // at the end of the statement, so the file is complete before the store opens it.
    std::ofstream(d.File("S")) << R"({"PlayerDataKey": {"softCurrency": 77, "currentLevel": 3}})";
    SettingsStore::Open(d.File("S"));
    hoptest::LogCapture log;
    PlayerProfile::Load();
    EXPECT_EQ(PlayerProfile::Data(), (PlayerData{77, 3, true, true, 0}));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PlayerProfileTest, MissingFieldsTakeNewRecordValues) {
    hoptest::LogCapture log;
    // An absent field is no error and an unknown one is ignored, so nothing is logged and the
    // level of 4 is kept.
    LoadFrom(R"({"currentLevel":4,"extra":[1]})");
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(PlayerProfile::Data(), (PlayerData{0, 4, true, true, 0}));
}

TEST_F(PlayerProfileTest, BalanceChangesAreAnnounced) {
    struct Case {
        int32_t balance;
        void (*change)(int32_t);
        int32_t amount;
        int32_t after;
        std::vector<int32_t> heard;
    };
    // A removal larger than the balance changes nothing and stays silent: 11 from 10 leaves 10.
    // INT32_MIN is refused too; subtracting it from 10 would overflow. Adding 0 or setting the
    // same balance still raises the value, so listeners can't take an announcement as proof of a
    // change.
    const Case cases[] = {
        {10, &PlayerProfile::RemoveSoftCurrency, 11, 10, {}},
        {10, &PlayerProfile::RemoveSoftCurrency, 10, 0, {0}},
        {10, &PlayerProfile::RemoveSoftCurrency, 3, 7, {7}},
        {10, &PlayerProfile::RemoveSoftCurrency, INT32_MIN, 10, {}},
        {10, &PlayerProfile::AddSoftCurrency, 0, 10, {10}},
        {10, &PlayerProfile::AddSoftCurrency, 5, 15, {15}},
        {10, &PlayerProfile::SetSoftCurrency, 10, 10, {10}},
    };
    LoadFrom(kNewRecord);
    for (const Case& c : cases) {
        // Set before the listener exists, so that this announcement isn't counted among those the
        // case expects.
        PlayerProfile::SetSoftCurrency(c.balance);
        Heard heard;
        c.change(c.amount);
        EXPECT_EQ(PlayerProfile::SoftCurrency(), c.after) << c.balance << " " << c.amount;
        EXPECT_EQ(heard.currency, c.heard) << c.balance << " " << c.amount;
    }
}

TEST_F(PlayerProfileTest, SettingsDriveVolumeAndHapticsAndAreAnnouncedEvenWhenUnchanged) {
    LoadFrom(kNewRecord);
    Heard heard;
    // Audio is already on in the new record, yet this call must be announced: it is the first true
    // in the list below.
    PlayerProfile::SetAudioEnabled(true);
    EXPECT_EQ(hop::Audio::Volume(), 1.0f);
    PlayerProfile::ToggleAudio(false);
    EXPECT_EQ(hop::Audio::Volume(), 0.0f);
    PlayerProfile::SetAudioEnabled(false);
    EXPECT_EQ(heard.audio, (std::vector<bool>{true, false, false}));

    PlayerProfile::SetVibrationEnabled(false);
    EXPECT_FALSE(hop::Haptics::Enabled());
    PlayerProfile::SetVibrationEnabled(false);
    PlayerProfile::SetVibrationEnabled(true);
    EXPECT_TRUE(hop::Haptics::Enabled());
    EXPECT_EQ(heard.vibration, (std::vector<bool>{false, false, true}));

    PlayerProfile::IncrementLevel();
    EXPECT_EQ(PlayerProfile::CurrentLevel(), 2);
    EXPECT_TRUE(heard.currency.empty()) << "level changes raise nothing";
    // The volume is shared by the whole process, so sound is turned back on for the tests that
    // follow.
    PlayerProfile::SetAudioEnabled(true);
}

TEST_F(PlayerProfileTest, FocusLossAndPauseSaveTheRecord) {
    hoptest::ResetEngine();
    hoptest::TempDir sceneDir;
    // The scene file has to be written before the engine is reset onto this directory and asked to
    // load it. Its Profile object carries the component through which focus and pause messages
    // reach the profile.
    sceneDir.Write("scenes/P.json", R"({"objects": [{"name": "Profile", "components": [{"type": "PlayerProfile"}]}]})");
    hoptest::ResetEngine(sceneDir.Path());
    hop::Engine::LoadScene("scenes/P");
    // Loaded after the scene, so the balance starts at 0 whatever the component did on start-up;
    // adding 40 then gives the value a save must write.
    LoadFrom(kNewRecord);
    PlayerProfile::AddSoftCurrency(40);

    struct Case {
        void (*send)();
        bool saves;
    };
    // Only losing focus and entering a pause save; the opposite messages, sent first, must leave
    // both the file and the stored text alone.
    const Case cases[] = {
        {[] { hop::Engine::SendFocus(true); }, false},
        {[] { hop::Engine::SendPause(false); }, false},
        {[] { hop::Engine::SendFocus(false); }, true},
        {[] { hop::Engine::SendPause(true); }, true},
    };
    const std::string saved = R"({"softCurrency":40,"currentLevel":1,"audioEnabled":true,"vibrationEnabled":true,)"
                              R"("sessionCount":0})";
    for (const Case& c : cases) {
        // With the file gone and the stored text blanked, a save shows in two ways: the file
        // exists again and the key holds the record. Setting the key doesn't write the file by
        // itself, or the cases that expect no save would find one.
        std::remove(dir.File("store.json").c_str());
        SettingsStore::SetString(PlayerProfile::PlayerDataKey, "");
        c.send();
        std::string file;
        EXPECT_EQ(hop::ReadTextFile(dir.File("store.json"), file), c.saves);
        EXPECT_EQ(SettingsStore::GetString(PlayerProfile::PlayerDataKey), c.saves ? saved : "");
    }
    hop::Engine::Reset();
}

}  // namespace
