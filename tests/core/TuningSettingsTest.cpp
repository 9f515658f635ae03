/*
 * Checks how tuning values travel from a scene file and from the debug options into the live
 * settings that the getters return. The fixture loads a scene with duplicate settings objects and
 * zeroes the options. A test then runs a frame, which turns the loaded defaults into live values.
 * From then on a change to an option reaches the settings through the PropertyChanged event, one
 * named value at a time. The options object is shared by the tests and survives scene loads, so
 * values and listeners left on it would leak into the next test.
 */
#include <gtest/gtest.h>

#include "core/AudioManager.h"
#include "core/DebugOptions.h"
#include "core/GameSettings.h"
#include "core/MonetizationSettings.h"
#include "core/PlayerProfile.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/services/DebugPanel.h"
#include "support/TestSupport.h"

using namespace Root::Scripts;

namespace {

// A scene with two of each settings object, the second of which must step aside.
class TuningSettingsTest : public ::testing::Test {
protected:
    // The scene gives just two defaults, launch power 31 and 8 levels without an interstitial, so
    // a test can tell a value read from the scene from one built into the component. No frame runs
    // here, which lets a test look at the state before the first one.
    void SetUp() override {
        dir.Write("scenes/S.json", R"({"objects": [
            {"name": "First", "components": [{"type": "GameSettings", "defaultLaunchPower": 31},
                                             {"type": "MonetizationSettings", "defaultLevelsWithoutInterstitial": 8},
                                             {"type": "AudioManager"}]},
            {"name": "Second", "components": [{"type": "GameSettings"}, {"type": "MonetizationSettings"},
                                              {"type": "AudioManager"}]}]})");
        hoptest::ResetEngine(dir.Path());
        hop::Engine::LoadScene("scenes/S");
        first = hop::Engine::ActiveScene()->Find("First");
        second = hop::Engine::ActiveScene()->Find("Second");
        // This must come before the first frame. Once the settings have their defaults and listen,
        // these zeros would be copied over the live values.
        ResetOptions();
    }
    void TearDown() override {
        // The engine goes first, so that zeroing the options afterwards has no settings object of
        // this scene left to notify.
        hop::Engine::Reset();
        ResetOptions();
    }
    // The options outlive scenes; each test starts from their start values (with no listener yet).
    static void ResetOptions() {
        DebugOptions& o = *DebugOptions::Current();
        o.SetSensetivityMultiplier(0);
        o.SetLaunchPower(0);
        o.SetEnableRadiusForPush(0);
        o.SetDragDownLimit(0);
        o.SetDragRoughness(0);
        o.SetLevelNumber(0);
    }
    hoptest::TempDir dir;
    // Both objects belong to the scene. The pointers are not to be used after the object is
    // destroyed or the scene replaced.
    hop::GameObject* first = nullptr;
    hop::GameObject* second = nullptr;
};

// Follows the settings through their life: loaded but still zero, filled by one frame, then gone.
// The duplicates have already removed themselves by the time the scene is loaded, while the Second
// object itself stays.
TEST_F(TuningSettingsTest, LiveValuesAreZeroUntilTheFirstFrameThenTheDefaults) {
    GameSettings* s = GameSettings::Instance();
    MonetizationSettings* m = MonetizationSettings::Instance();
    ASSERT_TRUE(s && m && AudioManager::Instance());
    EXPECT_EQ(s->GetGameObject(), first);
    EXPECT_EQ(m->GetGameObject(), first);
    EXPECT_EQ(AudioManager::Instance()->GetGameObject(), first);
    EXPECT_EQ(second->GetComponent<GameSettings>(), nullptr) << "the second instance removes itself";
    EXPECT_EQ(second->GetComponent<MonetizationSettings>(), nullptr);
    EXPECT_EQ(second->GetComponent<AudioManager>(), nullptr);
    // The scene's 31 has been read by now, yet the getter gives the live value, which is not
    // filled before the first frame.
    EXPECT_EQ(s->LaunchPower(), 0);
    EXPECT_EQ(s->StartPos().y, 0);
    EXPECT_EQ(m->InterstitialInterval(), 0);

    hoptest::RunFrames(1);
    EXPECT_EQ(s->TorqueMultiplier(), 20);
    EXPECT_EQ(s->StartPos().x, 0);
    EXPECT_EQ(s->StartPos().y, 0.25f);
    EXPECT_EQ(s->EnableRadiusForPush(), 2.5f);
    // The scene overrides the component's own default of 26, and the settings around it show the
    // built-in values.
    EXPECT_EQ(s->LaunchPower(), 31) << "the scene's default";
    EXPECT_EQ(s->Mass(), 1.25f);
    EXPECT_EQ(s->DragDownLimit(), 1);
    EXPECT_EQ(s->SensetivityMultiplier(), 0.15f);
    EXPECT_EQ(s->DragRoughness(), 50);
    EXPECT_EQ(s->CompleteLevelDelay(), 2);
    EXPECT_EQ(s->FailedLevelDelay(), 2);
    EXPECT_EQ(s->ValueForCoin(), 1);
    EXPECT_EQ(s->ValueForCompleteLevel(), 100);
    EXPECT_EQ(s->MultiplierForReward(), 3);
    EXPECT_EQ(m->InterstitialInterval(), 40);
    // The scene sets this one to 8 but leaves out the interval above, which therefore keeps its
    // built-in 40.
    EXPECT_EQ(m->LevelsWithoutInterstitial(), 8);

    // No frame runs between this call and the checks, so the instances must read as absent at
    // once. From here on s, m and first must not be used.
    hop::Destroy(first);
    EXPECT_EQ(GameSettings::Instance(), nullptr) << "a removed instance reads as absent";
    EXPECT_EQ(MonetizationSettings::Instance(), nullptr);
    EXPECT_EQ(AudioManager::Instance(), nullptr);
    EXPECT_EQ(DebugOptions::Current()->PropertyChanged.Count(), 0u) << "removed with its subscription";
}

// Every setting once: its default on a new component, its scene key, its getter, zero before the first
// frame, and a save that writes back what was loaded. Distinct values catch a key or getter mixed up.
TEST(TuningSettingsTable, EachSettingLoadsSavesAndReadsUnderItsOwnName) {
    using V = hop::Vec2;
    auto f = [](float x) { return V{x, 0}; };
    struct Setting {
        const char* key;
        V (*read)(const GameSettings&);
        V byDefault;
        // True for the settings held as integers. They need a whole number in the scene, because a
        // fraction such as 110.5 could not come back unchanged.
        bool whole;
    };
    // A row's position decides its test value below, so rows may be reordered freely, but a new
    // setting needs a row or the count of saved fields will not match.
    const Setting settings[] = {
        {"defaultTorqueMultiplier",
         [](const GameSettings& s) {
             return V{s.TorqueMultiplier(), 0};
         },
         f(20), false},
        {"defaultStartPos", [](const GameSettings& s) { return s.StartPos(); }, {0, 0.25f}, false},
        {"defaultEnableRadiusForPush",
         [](const GameSettings& s) {
             return V{s.EnableRadiusForPush(), 0};
         },
         f(2.5f), false},
        {"defaultLaunchPower",
         [](const GameSettings& s) {
             return V{s.LaunchPower(), 0};
         },
         f(26), false},
        {"defaultMass",
         [](const GameSettings& s) {
             return V{s.Mass(), 0};
         },
         f(1.25f), false},
        {"defaultDragDownLimit",
         [](const GameSettings& s) {
             return V{s.DragDownLimit(), 0};
         },
         f(1), false},
        {"defaultSensetivityMultiplier",
         [](const GameSettings& s) {
             return V{s.SensetivityMultiplier(), 0};
         },
         f(0.15f), false},
        {"defaultDragRoughness",
         [](const GameSettings& s) {
             return V{s.DragRoughness(), 0};
         },
         f(50), false},
        {"defaultCompleteLevelDelay",
         [](const GameSettings& s) {
             return V{s.CompleteLevelDelay(), 0};
         },
         f(2), false},
        {"defaultFailedLevelDelay",
         [](const GameSettings& s) {
             return V{s.FailedLevelDelay(), 0};
         },
         f(2), false},
        {"defaultValueForCoin",
         [](const GameSettings& s) {
             return V{static_cast<float>(s.ValueForCoin()), 0};
         },
         f(1), true},
        {"defaultValueForCompleteLevel",
         [](const GameSettings& s) {
             return V{static_cast<float>(s.ValueForCompleteLevel()), 0};
         },
         f(100), true},
        {"defaultMultiplierForReward",
         [](const GameSettings& s) {
             return V{static_cast<float>(s.MultiplierForReward()), 0};
         },
         f(3), true},
    };
    // Wraps one component in a scene with a single object and returns it as file text.
    auto scene = [](const hop::Json& component) {
        return hop::Json{{"objects", {{{"name", "S"}, {"components", {component}}}}}}.dump();
    };
    // This component names nothing but its type, so whatever it reads after a frame is a built-in
    // default. Its copy below gets a value for each key in the table.
    hop::Json plain = {{"type", "GameSettings"}};
    hop::Json set = plain;
    for (size_t i = 0; i < std::size(settings); ++i) {
        // The row index makes the values distinct: launch power, row 3, gets 103.5, and the coin
        // value, row 10, gets 110. Halves are exact in a float, so the comparisons further down
        // need no tolerance.
        float x = static_cast<float>(100 + i);
        // Building a std::string compares the characters; two const char pointers would compare
        // addresses. The start position gets (101, -101), so swapped coordinates show up too.
        if (settings[i].key == std::string("defaultStartPos")) set[settings[i].key] = {x, -x};
        else if (settings[i].whole) set[settings[i].key] = 100 + i;
        else set[settings[i].key] = x + 0.5f;
    }

    hoptest::TempDir dir;
    dir.Write("scenes/Plain.json", scene(plain));
    dir.Write("scenes/Set.json", scene(set));
    for (const char* name : {"scenes/Plain", "scenes/Set"}) {
        // Each scene starts on a reset engine, so the instance found below comes from that scene
        // and not from the one before.
        hoptest::ResetEngine(dir.Path());
        hop::Engine::LoadScene(name);
        GameSettings& s = *GameSettings::Instance();
        for (const Setting& e : settings) EXPECT_EQ(e.read(s), V{}) << e.key << ": zero before the first frame";
        hoptest::RunFrames(1);
        hop::JsonWriter saved;
        // Saving goes through Fields with a writer in place of a reader. Equal counts mean that no
        // setting is missing from the table and none is saved beyond it.
        s.Fields(saved);
        EXPECT_EQ(saved.Result().size(), std::size(settings)) << "each setting saved once";
        const bool plainScene = name == std::string("scenes/Plain");
        for (const Setting& e : settings) {
            SCOPED_TRACE(std::string(name) + " " + e.key);
            // The loop above has filled this key for each row, so operator[] finds it and does not
            // insert a null.
            const hop::Json& given = set[e.key];
            // For launch power this expects 26 in the plain scene and 103.5 in the other.
            V want = plainScene         ? e.byDefault
                     : given.is_array() ? V{given[0].get<float>(), given[1].get<float>()}
                                        : f(given.get<float>());
            EXPECT_EQ(e.read(s), want);
            // The values in set were never given to the plain scene, so its saved output cannot be
            // compared with them.
            if (plainScene) continue;
            EXPECT_EQ(saved.Result()[e.key], given) << "saved as loaded";
        }
    }
    // This test has no fixture to tear the engine down, so it does so itself.
    hop::Engine::Reset();
}

// Only the five property names act, each on its own value; the panel's category text is not a name.
TEST_F(TuningSettingsTest, NotificationsCopyTheNamedValueOnly) {
    // The defaults must be live before they are captured below as the baseline.
    hoptest::RunFrames(1);
    GameSettings& s = *GameSettings::Instance();
    // The order of this list is what Case::changes indexes, so the two have to change together.
    auto live = [&] {
        return std::vector<float>{s.SensetivityMultiplier(), s.LaunchPower(), s.DragDownLimit(),
                                  s.EnableRadiusForPush(), s.DragRoughness()};
    };
    const std::vector<float> defaults = live();
    struct Case {
        const char* name;
        int changes;  // index into live(), or -1
    };
    // The last four must change nothing: the panel's differently spelled category, a name in the
    // wrong case, a setting that is not an option, and an empty name.
    const Case cases[] = {
        {"SensetivityMultiplier", 0}, {"LaunchPower", 1},   {"DragDownLimit", 2},
        {"EnableRadiusForPush", 3},   {"DragRoughness", 4}, {"EnableRaiusForPush", -1},
        {"launchPower", -1},          {"Mass", -1},         {"", -1},
    };
    DebugOptions& o = *DebugOptions::Current();
    for (const Case& c : cases) {
        // Puts the live values back to their defaults, so that the 7 copied by the case before
        // does not carry over.
        s.Init();
        // With the handler attached, the setters would announce their own names and copy all five
        // values. Detached, the options hold 7 while the live values stay put, and the single
        // notification below is what makes the difference.
        o.PropertyChanged.Unsubscribe<&GameSettings::CurrentOnPropertyChanged>(&s);
        o.SetSensetivityMultiplier(7);
        o.SetLaunchPower(7);
        o.SetDragDownLimit(7);
        o.SetEnableRadiusForPush(7);
        o.SetDragRoughness(7);
        o.PropertyChanged.Subscribe<&GameSettings::CurrentOnPropertyChanged>(&s);
        o.OnPropertyChanged(c.name);
        std::vector<float> want = defaults;
        // For "LaunchPower" the expected list is 0.15, 7, 1, 2.5, 50. For a name with -1 it stays
        // equal to the defaults.
        if (c.changes >= 0) want[static_cast<size_t>(c.changes)] = 7;
        EXPECT_EQ(live(), want) << c.name;
    }
}

// Goes the whole way from a panel entry through the option's setter and its events to the live
// setting.
TEST_F(TuningSettingsTest, PanelListsTheOptionsAndItsSettersReachTheLiveValues) {
    hoptest::RunFrames(1);
    DebugOptions::OnStartup();
    struct Entry {
        const char* category;
        const char* name;
        hop::DebugOption::Kind kind;
    };
    // Entries are looked up by name, while the category is just the text shown. For the push
    // radius the two are spelled differently, and both spellings are pinned here.
    const Entry entries[] = {
        {"Level Number", "LevelNumber", hop::DebugOption::Kind::Int},
        {"SensetivityMultiplier", "SensetivityMultiplier", hop::DebugOption::Kind::Float},
        {"LaunchPower", "LaunchPower", hop::DebugOption::Kind::Float},
        {"EnableRaiusForPush", "EnableRadiusForPush", hop::DebugOption::Kind::Float},
        {"DragDownLimit", "DragDownLimit", hop::DebugOption::Kind::Float},
        {"DragRoughness", "DragRoughness", hop::DebugOption::Kind::Float},
        {"Launch", "Launch", hop::DebugOption::Kind::Action},
    };
    for (const Entry& e : entries) {
        const hop::DebugOption* opt = hop::DebugPanel::Find(e.name);
        // Fatal, because the pointer is used on the next lines.
        ASSERT_NE(opt, nullptr) << e.name;
        EXPECT_EQ(opt->category, e.category);
        EXPECT_EQ(opt->kind, e.kind) << e.name;
    }

    std::vector<std::string> heard;
    // One handler for each of the two events. Both write to the same list with a prefix, which
    // records the order between the events as well as the names.
    struct Listener {
        std::vector<std::string>* out;
        void Plain(void* sender, std::string_view name) {
            EXPECT_EQ(sender, DebugOptions::Current());
            out->push_back("plain " + std::string(name));
        }
        void Standard(void*, const PropertyChangedEventArgs& args) {
            out->push_back("standard " + std::string(args.PropertyName));
        }
    } listener{&heard};
    DebugOptions& o = *DebugOptions::Current();
    o.PropertyChanged.Subscribe<&Listener::Plain>(&listener);
    o.NotifyPropertyChanged.Subscribe<&Listener::Standard>(&listener);

    hop::DebugPanel::Find("LaunchPower")->setFloat(30);
    hop::DebugPanel::Find("LevelNumber")->setInt(4);
    // The listener lives on this test's stack and the options outlive it, so both subscriptions
    // have to end here.
    o.PropertyChanged.Unsubscribe<&Listener::Plain>(&listener);
    o.NotifyPropertyChanged.Unsubscribe<&Listener::Standard>(&listener);

    GameSettings& s = *GameSettings::Instance();
    EXPECT_EQ(s.LaunchPower(), 30);
    EXPECT_EQ(s.DragDownLimit(), 1) << "the others keep their defaults";
    // The default came from the scene and was never written to the option, which still holds the
    // fixture's 0. Changing the launch power announced that name alone, so this 0 was not copied
    // over the live 1.
    EXPECT_EQ(hop::DebugPanel::Find("DragDownLimit")->getFloat(), 0) << "while the panel shows 0";
    EXPECT_EQ(o.LevelNumber(), 4);
    // Comparing the whole list also proves that the setter raised each event once, with
    // PropertyChanged ahead of NotifyPropertyChanged.
    EXPECT_EQ(heard, (std::vector<std::string>{"plain LaunchPower", "standard LaunchPower"}))
        << "the level number notifies nothing";
}

TEST_F(TuningSettingsTest, LaunchStoresTheLevelUnclampedAndReloadsTheScene) {
    hoptest::RunFrames(1);
    hop::DebugPanel::Find("LaunchPower")->setFloat(30);
    // Zero is the interesting value: a profile that clamped levels to start at 1 would not return
    // it.
    for (int32_t level : {0, 12}) {
        DebugOptions::Current()->SetLevelNumber(level);
        // A Ref turns false once its object is destroyed, which makes the check below possible; a
        // raw pointer would just dangle.
        hop::Ref<GameSettings> before = GameSettings::Instance();
        hop::DebugPanel::Find("Launch")->action();
        EXPECT_EQ(PlayerProfile::CurrentLevel(), level);
        // The reload needs frames to happen, and the new settings need a frame to take their
        // defaults.
        hoptest::RunFrames(2);
        GameSettings* after = GameSettings::Instance();
        ASSERT_NE(after, nullptr);
        EXPECT_FALSE(before) << "a new scene";
        // The option still holds 30 from before the loop, since it outlives the scene. A new
        // settings object must start from the scene's 31 and not pick up that leftover.
        EXPECT_EQ(after->LaunchPower(), 31) << "a new scene takes its defaults afresh";
        EXPECT_EQ(DebugOptions::Current()->PropertyChanged.Count(), 1u) << "only the live settings listen";
    }
}

}  // namespace
