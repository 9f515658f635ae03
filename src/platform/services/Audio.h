#pragma once
// Sound effects and one music track on SDL_mixer, under one master volume (0 silent .. 1 full).
//
// - Sounds are 16-bit PCM WAV files under assets/ ("audio/Coin" -> assets/audio/Coin.wav), loaded once
//   and kept for the run. Load also makes the pitched copies the caller will ask for (whole semitones
//   between the pitches given), so that playing never allocates: a pitch is played as the nearest
//   semitone copy. A missing or broken file gives one log line and a sound that never plays.
// - kChannels channels. When all are busy a new sound takes the channel of the quietest one (its volume
//   times the share of it still to play; the oldest of equals), or is dropped when every playing sound
//   is louder than it. Which channel is busy is decided on the unscaled game clock, so a headless run
//   chooses exactly as a window run does.
// - The master volume scales every channel and the music at once. SetMuted silences everything on top
//   of it without changing it (a full-screen ad mutes the game this way).
// - Every sound played is raised as Played ("Audio.Play" in the trace) with its name (the file name
//   without folder and extension), the volume it sounds at (master included) and its pitch.
//
// The mixer library is loaded and the device opened when the first sound or the music plays after
// Open (about 10 ms), so start-up and a run that plays nothing never pay for it. Without Open, or when the
// library or the output device is missing, everything behaves the same without output (one log line says so).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Event.h"

namespace hop {

using SoundId = int32_t;
constexpr SoundId kNoSound = -1;

class Audio {
public:
    static constexpr int kChannels = 8;
    // Output format: mono 16-bit at this rate (the assets' own rate; the device converts).
    static constexpr int kRate = 22050;
    static constexpr int kLowestSemitone = -12;
    static constexpr int kHighestSemitone = 12;

    // Asks for output through SDL's audio driver `driver` ("" for SDL's choice, "dummy" for none).
    static void Open(std::string_view driver);
    // Stops everything, frees the sounds and the music and closes the device. Closing SDL's device
    // waits for its thread (30-50 ms on the dummy driver); a process about to end may keep it open.
    static void Close(bool keepDevice = false);
    // True while a device plays (from the first play after Open).
    static bool HasOutput();
    static const std::string& DriverName();

    static float Volume() { return s_volume; }
    // Clamped to 0..1; applies to what is playing at once.
    static void SetVolume(float volume);
    static bool Muted() { return s_muted; }
    static void SetMuted(bool muted);
    // The volume everything sounds at: Volume(), or 0 while muted.
    static float EffectiveVolume() { return s_muted ? 0.0f : s_volume; }

    // Loads (once) the sound at an asset path with pitched copies for minPitch..maxPitch. A later load
    // of the same path may widen the range. kNoSound when the file is missing or unreadable.
    static SoundId Load(std::string_view path, float minPitch = 1, float maxPitch = 1);
    static std::string_view Name(SoundId id);
    // Length in seconds at pitch 1 (0 for kNoSound).
    static float Length(SoundId id);

    // Plays at volume 0..1 and pitch (1 as recorded, 2 an octave up); returns the channel, or -1 when
    // nothing played (no sound, volume 0, or every channel louder).
    static int Play(SoundId id, float volume = 1, float pitch = 1);
    static void StopAll();

    // The music: one track looped, faded in over fadeIn seconds at volume 0..1 (under the master).
    // Playing the track already playing only sets its volume. False when the file cannot be used.
    static bool PlayMusic(std::string_view path, float volume, float fadeIn);
    static void StopMusic(float fadeOut);
    static const std::string& Music() { return s_musicPath; }
    static float MusicVolume() { return s_musicVolume; }

    // What each channel holds (for tests and the debug panel): the sound, kNoSound when free.
    static SoundId ChannelSound(int channel);
    static float ChannelVolume(int channel);
    // The mixer's own volumes, 0..128, or -1 without output.
    static int MixerMasterVolume();
    static int MixerMusicVolume();

    // Raised for every sound played: name, volume heard (0..1), pitch.
    static inline Event<std::string_view, float, float> Played{"Audio.Play"};
    // Raised when the music starts: the track's asset path.
    static inline Event<std::string_view> MusicStarted{"Audio.Music"};

private:
    static void ApplyVolume();
    static inline float s_volume = 1.0f;
    static inline bool s_muted = false;
    static inline std::string s_musicPath;
    static inline float s_musicVolume = 0;
};

}  // namespace hop
