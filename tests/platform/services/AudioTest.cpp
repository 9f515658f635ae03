// The audio service through SDL_mixer on SDL's dummy driver: channels, stealing, the master volume,
// pitched copies and the files it refuses.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/Audio.h"
#include "platform/services/SoundCue.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v);
    s += static_cast<char>(v >> 8);
}

// A WAV of `seconds` of a quiet sine; `dataClaim` overrides the data chunk's size field.
std::string Wav(double seconds, int rate = 22050, uint16_t format = 1, uint16_t bits = 16, int64_t dataClaim = -1) {
    int n = static_cast<int>(seconds * rate);
    std::string data;
    for (int i = 0; i < n; ++i) Put16(data, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 0.1))));
    std::string s = "RIFF";
    Put32(s, static_cast<uint32_t>(36 + data.size()));
    s += "WAVEfmt ";
    Put32(s, 16);
    Put16(s, format);
    Put16(s, 1);
    Put32(s, rate);
    Put32(s, rate * bits / 8);
    Put16(s, bits / 8);
    Put16(s, bits);
    s += "data";
    Put32(s, static_cast<uint32_t>(dataClaim >= 0 ? dataClaim : static_cast<int64_t>(data.size())));
    return s + data;
}

struct Play {
    std::string name;
    float volume, pitch;
};

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("audio/Beep.wav", Wav(0.5));
        dir.Write("audio/Blip.wav", Wav(0.1));
        hoptest::LoadEmptyScene(dir);
        Audio::Open("dummy");
        Audio::Played.Subscribe(&Record, &plays);
    }
    void TearDown() override {
        Audio::Played.Unsubscribe(&Record, &plays);
        Audio::Close();
        Audio::SetVolume(1);
        Audio::SetMuted(false);
        hop::Engine::Reset();
    }
    static void Record(void* to, std::string_view name, float volume, float pitch) {
        static_cast<std::vector<Play>*>(to)->push_back({std::string(name), volume, pitch});
    }

    hoptest::TempDir dir;
    std::vector<Play> plays;
};

TEST_F(AudioTest, PlaysThroughTheDummyDriverAndTracesEachSound) {
    SoundId beep = Audio::Load("audio/Beep");
    ASSERT_NE(beep, kNoSound);
    EXPECT_FALSE(Audio::HasOutput());  // the device opens when something first plays
    EXPECT_EQ(Audio::Name(beep), "Beep");
    EXPECT_NEAR(Audio::Length(beep), 0.5f, 1e-3f);
    int channel = Audio::Play(beep, 0.6f);
    ASSERT_GE(channel, 0);
    EXPECT_TRUE(Audio::HasOutput());
    EXPECT_EQ(Audio::DriverName(), "dummy");
    EXPECT_EQ(Audio::ChannelSound(channel), beep);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].name, "Beep");
    EXPECT_FLOAT_EQ(plays[0].volume, 0.6f);
    // Its channel is free again once it has played out on the game's unscaled clock.
    hoptest::RunFrames(32);
    EXPECT_EQ(Audio::ChannelSound(channel), kNoSound);
}

TEST_F(AudioTest, AFullMixerStealsTheQuietestAndDropsWhatIsQuieterStill) {
    SoundId beep = Audio::Load("audio/Beep");
    const float volumes[Audio::kChannels] = {0.9f, 0.8f, 0.35f, 0.7f, 0.6f, 0.3f, 0.75f, 0.65f};
    for (float v : volumes) ASSERT_GE(Audio::Play(beep, v), 0);
    // 0.3 on channel 5 is the quietest.
    EXPECT_EQ(Audio::Play(beep, 0.5f), 5);
    EXPECT_FLOAT_EQ(Audio::ChannelVolume(5), 0.5f);
    // Quieter than everything playing: nothing is stolen and nothing sounds.
    size_t traced = plays.size();
    EXPECT_EQ(Audio::Play(beep, 0.2f), -1);
    EXPECT_EQ(plays.size(), traced);
    // A sound that has mostly played out is quieter than its volume: half-way through, the 0.9 on
    // channel 0 counts 0.45 against fresh ones.
    hoptest::RunFrames(15);
    for (int c = 1; c < Audio::kChannels; ++c) ASSERT_GE(Audio::Play(beep, 0.5f), 0);
    EXPECT_EQ(Audio::Play(beep, 0.5f), 0);
}

TEST_F(AudioTest, MasterVolumeAndMuteScaleEverythingAtOnce) {
    SoundId beep = Audio::Load("audio/Beep");
    ASSERT_TRUE(Audio::PlayMusic("audio/Beep", 0.5f, 0));
    EXPECT_EQ(Audio::MixerMasterVolume(), 128);
    EXPECT_EQ(Audio::MixerMusicVolume(), 64);

    Audio::SetVolume(0);
    EXPECT_EQ(Audio::MixerMasterVolume(), 0);
    EXPECT_EQ(Audio::MixerMusicVolume(), 0);
    Audio::Play(beep, 0.8f);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays.back().volume, 0.0f);

    Audio::SetVolume(1);
    EXPECT_EQ(Audio::MixerMasterVolume(), 128);
    EXPECT_EQ(Audio::MixerMusicVolume(), 64);

    // Muting (a full-screen ad) leaves the setting alone.
    Audio::SetMuted(true);
    EXPECT_EQ(Audio::MixerMasterVolume(), 0);
    EXPECT_EQ(Audio::Volume(), 1.0f);
    Audio::SetMuted(false);
    EXPECT_EQ(Audio::MixerMusicVolume(), 64);
}

TEST_F(AudioTest, PitchesPlayAsTheNearestSemitoneOfTheLoadedRange) {
    SoundCue cue;
    cue.sound = "audio/Beep";
    cue.minPitch = 1;
    cue.maxPitch = std::exp2(8 / 12.0f);
    cue.Load();
    ASSERT_NE(cue.Id(), kNoSound);
    cue.Play(1, 0);
    cue.Play(1, 0.5f);
    cue.Play(1, 1);
    // Asked above the loaded range: the highest copy.
    Audio::Play(cue.Id(), 1, 3);
    ASSERT_EQ(plays.size(), 4u);
    EXPECT_FLOAT_EQ(plays[0].pitch, 1);
    EXPECT_NEAR(plays[1].pitch, std::exp2(4 / 12.0f), 1e-4f);
    EXPECT_NEAR(plays[2].pitch, std::exp2(8 / 12.0f), 1e-4f);
    EXPECT_NEAR(plays[3].pitch, std::exp2(8 / 12.0f), 1e-4f);
    // A higher copy is shorter: its channel frees sooner.
    int high = Audio::Play(cue.Id(), 1, std::exp2(8 / 12.0f));
    hoptest::RunFrames(20);  // 0.33 s: past the high copy's 0.315 s, within the plain one's 0.5 s
    EXPECT_EQ(Audio::ChannelSound(high), kNoSound);
    EXPECT_EQ(Audio::ChannelSound(0), cue.Id());
}

TEST_F(AudioTest, AMissingOrBrokenFileGivesOneLogLineAndSilence) {
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file at all
        const char* why;
    };
    const std::vector<Case> cases = {
        {"Missing", "", "no such file"},
        {"Text", "this is not a sound", "not a WAV file"},
        {"Cut", Wav(0.2, 22050, 1, 16, 1000000), "cut short"},
        {"Float", Wav(0.1, 22050, 3, 32), "unsupported format"},
        {"Empty", Wav(0, 22050), "no samples"},
    };
    // With a device the whole file is read, without one only its front: the same refusals either way.
    for (bool device : {true, false}) {
        SCOPED_TRACE(device ? "with a device" : "without one");
        Audio::Close();
        if (device) Audio::Open("dummy");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            if (!c.bytes.empty()) dir.Write(std::string("audio/") + c.name + ".wav", c.bytes);
            hoptest::LogCapture log;
            std::string path = std::string("audio/") + c.name;
            EXPECT_EQ(Audio::Load(path), kNoSound);
            EXPECT_EQ(Audio::Load(path), kNoSound);
            ASSERT_EQ(log.Lines().size(), 1u);
            EXPECT_NE(log.Lines()[0].find(path), std::string::npos) << log.Lines()[0];
            EXPECT_NE(log.Lines()[0].find(c.why), std::string::npos) << log.Lines()[0];
            EXPECT_EQ(Audio::Play(kNoSound), -1);
        }
    }
    EXPECT_TRUE(plays.empty());
    hoptest::LogCapture log;
    EXPECT_FALSE(Audio::PlayMusic("audio/Text", 1, 0));
    EXPECT_TRUE(log.Contains("audio/Text"));
    EXPECT_TRUE(Audio::Music().empty());
    // The good sounds still play.
    EXPECT_GE(Audio::Play(Audio::Load("audio/Blip")), 0);
}

TEST_F(AudioTest, PlayingAllocatesNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "the sanitizer replaces the allocator";
    Audio::Played.Unsubscribe(&Record, &plays);  // the test's own record grows
    SoundCue cue;
    cue.sound = "audio/Blip";
    cue.maxPitch = 1.5f;
    cue.pitchVariation = 0.05f;
    cue.Load();
    ASSERT_TRUE(Audio::PlayMusic("audio/Beep", 0.5f, 0));
    cue.Play();  // the device is open from here on
    ASSERT_TRUE(Audio::HasOutput());
    hoptest::AllocationCounter::Start();
    for (int i = 0; i < 40; ++i) {
        cue.Play(0.3f + 0.01f * static_cast<float>(i),
                 static_cast<float>(i % 5) / 4.0f);  // more than the channels: steals and drops too
        if (i % 10 == 0) Audio::SetVolume(i % 20 == 0 ? 0.0f : 1.0f);
    }
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
}

// A forked worker (the level solver forks them) cannot use the parent's device: its audio thread is
// gone and may have held the device's lock. The child plays on without output instead of hanging.
TEST_F(AudioTest, AForkedChildPlaysOnWithoutTheParentsDevice) {
    SoundId beep = Audio::Load("audio/Beep");
    ASSERT_GE(Audio::Play(beep, 0.5f), 0);
    ASSERT_TRUE(Audio::HasOutput());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(10);  // a hang ends the child by signal
        bool ok = !Audio::HasOutput();
        for (int i = 0; i < 20; ++i) ok = ok && Audio::Play(beep, 0.9f) >= 0;
        Audio::SetVolume(0);
        ok = ok && Audio::PlayMusic("audio/Blip", 0.5f, 0);
        Audio::StopMusic(0);
        Audio::Close();
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child hung or crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The parent keeps its device.
    EXPECT_TRUE(Audio::HasOutput());
    EXPECT_GE(Audio::Play(beep, 1), 0);
}

TEST_F(AudioTest, WithoutOutputTheSameChoicesAreMade) {
    Audio::Close();
    SoundId blip = Audio::Load("audio/Blip");
    EXPECT_FALSE(Audio::HasOutput());
    EXPECT_EQ(Audio::MixerMasterVolume(), -1);
    for (int i = 0; i < Audio::kChannels; ++i) ASSERT_EQ(Audio::Play(blip, 0.5f), i);
    EXPECT_EQ(Audio::Play(blip, 0.1f), -1);
    EXPECT_EQ(plays.size(), static_cast<size_t>(Audio::kChannels));
    // Pitched copies are not made without a device, but their lengths are those the copies would have:
    // the high one frees its channel first, as with output.
    const float high = std::exp2(8 / 12.0f);
    SoundId beep = Audio::Load("audio/Beep", 1, high);
    Audio::StopAll();
    int highChannel = Audio::Play(beep, 1, high), plainChannel = Audio::Play(beep, 1, 1);
    hoptest::RunFrames(20);  // 0.33 s: past the high copy's 0.315 s, within the plain one's 0.5 s
    EXPECT_EQ(Audio::ChannelSound(highChannel), kNoSound);
    EXPECT_EQ(Audio::ChannelSound(plainChannel), beep);
    // A device opened later is given every copy loaded before it (their samples read then).
    hoptest::LogCapture log;
    Audio::Open("dummy");
    EXPECT_GE(Audio::Play(beep, 1, high), 0);
    EXPECT_TRUE(Audio::HasOutput());
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
}

// Without a device only the front of a file is read for its length; chunks further in are still found.
TEST_F(AudioTest, ASoundHasTheSameLengthWithAndWithoutADevice) {
    const std::string plain = Wav(0.25);
    std::string list = "LIST";
    Put32(list, 1000);
    list += std::string(1000, 'x');
    const std::vector<std::pair<const char*, std::string>> files = {
        {"Plain", plain},
        {"ListFirst", plain.substr(0, 12) + list + plain.substr(12)},
        {"ListLast", plain + list},
        {"Stereo8",
         [] {
             std::string s = Wav(0.25, 22050, 1, 8);
             s[22] = 2;  // two channels of 8 bits: the same bytes hold half the frames
             return s;
         }()},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        dir.Write(std::string("audio/") + name + ".wav", bytes);
        float lengths[2] = {-1, -1};
        for (bool device : {true, false}) {
            Audio::Close();
            if (device) Audio::Open("dummy");
            lengths[device] = Audio::Length(Audio::Load(std::string("audio/") + name));
        }
        EXPECT_GT(lengths[0], 0.1f);
        EXPECT_EQ(lengths[0], lengths[1]);
    }
}

}  // namespace
