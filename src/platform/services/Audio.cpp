#include "platform/services/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Time.h"

namespace hop {

namespace {

// SDL_mixer, and the few SDL calls it needs, reached through dlopen: linking it would pull its codec
// and synthesiser libraries into every run, headless ones included.
#define HOP_MIXER_CALLS(X)       \
    X(SDL_SetHintWithPriority)   \
    X(SDL_InitSubSystem)         \
    X(SDL_QuitSubSystem)         \
    X(SDL_GetError)              \
    X(SDL_GetCurrentAudioDriver) \
    X(Mix_OpenAudioDevice)       \
    X(Mix_CloseAudio)            \
    X(Mix_AllocateChannels)      \
    X(Mix_QuickLoad_RAW)         \
    X(Mix_FreeChunk)             \
    X(Mix_PlayChannelTimed)      \
    X(Mix_Volume)                \
    X(Mix_MasterVolume)          \
    X(Mix_HaltChannel)           \
    X(Mix_LoadMUS)               \
    X(Mix_FreeMusic)             \
    X(Mix_FadeInMusic)           \
    X(Mix_FadeOutMusic)          \
    X(Mix_HaltMusic)             \
    X(Mix_VolumeMusic)

struct Mixer {
#define HOP_MIXER_FIELD(name) decltype(&::name) name = nullptr;
    HOP_MIXER_CALLS(HOP_MIXER_FIELD)
#undef HOP_MIXER_FIELD
    void* lib = nullptr;

    bool Load(std::string& error) {
#ifdef __EMSCRIPTEN__
        // The browser build loads no libraries: the service runs without output (docs/web.md).
        error = "no sound library in the browser build";
        return false;
#endif
        if (!lib) lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            error = e ? e : "libSDL2_mixer-2.0.so.0 not found";
            return false;
        }
#define HOP_MIXER_LOOKUP(name)                                        \
    name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name));    \
    if (!name) {                                                      \
        error = std::string("libSDL2_mixer-2.0.so.0 lacks ") + #name; \
        return false;                                                 \
    }
        HOP_MIXER_CALLS(HOP_MIXER_LOOKUP)
#undef HOP_MIXER_LOOKUP
        return true;
    }
};

struct Variant {
    std::vector<int16_t> pcm;  // mono at Audio::kRate; made only where a device is wanted
    size_t frames = 0;         // its length, known without it
    Mix_Chunk* chunk = nullptr;
};

constexpr int kSemitones = Audio::kHighestSemitone - Audio::kLowestSemitone + 1;

struct Sound {
    std::string path;
    std::string name;
    bool ok = false;
    std::vector<int16_t> source;  // read only where a device is wanted
    size_t frames = 0;            // the source's length, known without it
    int sourceRate = 0;
    std::array<std::unique_ptr<Variant>, kSemitones> variants;
    int lowest = 0, highest = 0;  // semitones made
};

struct Voice {
    SoundId sound = kNoSound;
    float volume = 0;
    double start = 0, end = 0;
};

Mixer g_mixer;
bool g_wanted = false;   // Open was called
bool g_tried = false;    // the device was tried since
bool g_output = false;   // a device is open
bool g_audioUp = false;  // SDL's audio subsystem is initialised (kept after a device that would not open)
bool g_forked = false;   // a forked child of a process with a device open
std::string g_driver;
std::string g_driverName;
std::vector<std::unique_ptr<Sound>> g_sounds;
std::array<Voice, Audio::kChannels> g_voices;
Mix_Music* g_music = nullptr;
std::string g_musicLoaded;  // the path g_music was loaded from

uint32_t Le32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads a PCM WAV (8 or 16 bit, mono or stereo): its rate, its length in frames and, with samples given,
// its samples as mono 16-bit. Without samples only the chunk headers at the front are read (a run
// without a device, and the music check, need no more), unless chunks lie beyond them.
bool ReadWav(const std::string& file, std::vector<int16_t>* samples, int& rate, size_t& frames, std::string& error) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "no such file";
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "cannot be read";
        return false;
    }
    const size_t fileSize = static_cast<size_t>(std::max<off_t>(st.st_size, 0));
    std::array<unsigned char, 512> head;
    std::vector<unsigned char> all;
    bool whole = samples || fileSize <= head.size();
    const unsigned char* bytes = nullptr;
    size_t have = 0;
    int format = 0, channels = 0, bits = 0;
    size_t dataAt = 0, dataSize = 0;
    for (;;) {
        if (whole) all.resize(fileSize);
        unsigned char* into = whole ? all.data() : head.data();
        const size_t want = whole ? fileSize : head.size();
        have = ReadAt(fd, into, want, 0);
        if (have < want) {
            error = "cannot be read";
            return false;
        }
        bytes = into;
        if (have < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
            error = "not a WAV file";
            return false;
        }
        format = channels = bits = 0;
        rate = 0;
        dataAt = dataSize = 0;
        size_t at = 12;
        while (at + 8 <= have) {
            uint32_t size = Le32(bytes + at + 4);
            const unsigned char* body = bytes + at + 8;
            size_t left = fileSize - at - 8;
            if (std::memcmp(bytes + at, "fmt ", 4) == 0 && size >= 16 && have - at - 8 >= 16) {
                format = Le16(body);
                channels = Le16(body + 2);
                rate = static_cast<int>(Le32(body + 4));
                bits = Le16(body + 14);
            } else if (std::memcmp(bytes + at, "data", 4) == 0) {
                if (size > left) {
                    error = "cut short (its data chunk claims " + std::to_string(size) + " bytes, " +
                            std::to_string(left) + " follow)";
                    return false;
                }
                dataAt = at + 8;
                dataSize = size;
            }
            at += 8 + static_cast<size_t>(size) + (size & 1);
        }
        // A chunk header past the front: read the whole file, as a later chunk may change what was found.
        if (whole || at + 8 > fileSize) break;
        whole = true;
    }
    if (!format) {
        error = "no format chunk";
        return false;
    }
    if (format != 1 || (bits != 8 && bits != 16) || (channels != 1 && channels != 2) || rate < 4000 || rate > 192000) {
        error = "unsupported format (PCM 8 or 16 bit, mono or stereo only; this one: format " + std::to_string(format) +
                ", " + std::to_string(bits) + " bit, " + std::to_string(channels) + " channels, " +
                std::to_string(rate) + " Hz)";
        return false;
    }
    const size_t frame = static_cast<size_t>(channels) * (bits / 8);
    if (!dataAt || dataSize < frame) {
        error = "no samples";
        return false;
    }
    frames = dataSize / frame;
    if (!samples) return true;
    const unsigned char* data = bytes + dataAt;
    const size_t n = frames;
    samples->resize(n);
    if (channels == 1 && bits == 16 && std::endian::native == std::endian::little) {
        std::memcpy(samples->data(), data, n * 2);  // already what is kept
        return true;
    }
    for (size_t i = 0; i < n; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
            const unsigned char* p = data + i * frame + c * (bits / 8);
            sum += bits == 16 ? static_cast<int16_t>(Le16(p)) : (static_cast<int>(*p) - 128) * 256;
        }
        (*samples)[i] = static_cast<int16_t>(sum / channels);
    }
    return true;
}

// How far one output sample moves through the source, resampled to the output rate and raised by
// `semitones`.
double ResampleStep(int sourceRate, int semitones) {
    return sourceRate / static_cast<double>(Audio::kRate) * std::exp2(semitones / 12.0);
}

size_t ResampledFrames(size_t sourceFrames, int sourceRate, int semitones) {
    return static_cast<size_t>(static_cast<double>(sourceFrames - 1) / ResampleStep(sourceRate, semitones)) + 1;
}

// The source resampled to the output rate and raised by `semitones` (linear interpolation).
std::vector<int16_t> Resample(const std::vector<int16_t>& source, int sourceRate, int semitones) {
    const double step = ResampleStep(sourceRate, semitones);
    const size_t n = ResampledFrames(source.size(), sourceRate, semitones), last = source.size() - 1;
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) {
        const double x = static_cast<double>(i) * step;
        const size_t k = static_cast<size_t>(x);
        const float f = static_cast<float>(x - static_cast<double>(k));
        const float a = source[k], b = k < last ? source[k + 1] : 0;
        const float v = a + (b - a) * f;
        out[i] = static_cast<int16_t>(v + (v < 0 ? -0.5f : 0.5f));
    }
    return out;
}

// The sound's own samples, read the first time a device wants them: a run without one read only the
// file's headers. A file that changed since keeps the length first read (silent where it lacks samples).
void ReadSource(Sound& s) {
    if (!s.source.empty()) return;
    std::string file = Resources::FilePath(s.path, ".wav"), error;
    int rate = 0;
    size_t frames = 0;
    if (!ReadWav(file, &s.source, rate, frames, error) || rate != s.sourceRate || frames != s.frames)
        Log::Warning("Audio: sound \"" + s.path + "\" changed since it was loaded: " + file +
                     (error.empty() ? "" : ": " + error));
    s.source.resize(s.frames);
}

// The variant's samples, when a device is wanted (a run without one, headless, only needs its length).
void MakeSamples(Sound& s, Variant& v, int semitones) {
    if (!g_wanted || !v.pcm.empty()) return;
    ReadSource(s);
    v.pcm = Resample(s.source, s.sourceRate, semitones);
}

void MakeChunk(Variant& v) {
    if (!g_output || v.chunk || v.pcm.empty()) return;
    v.chunk = g_mixer.Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(v.pcm.data()), static_cast<Uint32>(v.pcm.size() * 2));
}

void FreeChunks() {
    for (auto& s : g_sounds)
        for (auto& v : s->variants)
            if (v && v->chunk) {
                g_mixer.Mix_FreeChunk(v->chunk);
                v->chunk = nullptr;
            }
}

int ToMixer(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

std::string NameOf(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool StartMusic(float fadeIn);

// A forked child has no audio thread, and the device's lock may have been held by it at the fork: the
// child goes on without output and never calls the mixer again. What the mixer holds of ours stays
// where it is (freeing it would take that lock).
void ForgetOutputInChild() {
    if (g_output) g_forked = true;
    g_output = false;
    g_wanted = false;
    g_audioUp = false;
}

// Opens the device asked for by Open, once, when something is first played.
void EnsureOutput() {
    if (!g_wanted || g_tried) return;
    g_tried = true;
    std::string error;
    if (!g_mixer.Load(error)) {
        Log::Warning("Audio: no sound output (" + error + "); the game plays silently");
        return;
    }
    if (!g_driver.empty()) g_mixer.SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, g_driver.c_str(), SDL_HINT_OVERRIDE);
    if (!g_audioUp) g_audioUp = g_mixer.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (g_audioUp) {
        static const bool s_atFork = pthread_atfork(nullptr, nullptr, &ForgetOutputInChild) == 0;
        (void)s_atFork;
    }
    if (!g_audioUp || g_mixer.Mix_OpenAudioDevice(Audio::kRate, AUDIO_S16SYS, 1, 512, nullptr, 0) != 0) {
        // The subsystem stays up: quitting it here joins ALSA's hot-plug thread, which sleeps in
        // steps of 100 ms, and this runs inside a frame. Close quits it.
        Log::Warning(std::string("Audio: no sound output (") + g_mixer.SDL_GetError() + "); the game plays silently");
        return;
    }
    g_output = true;
    const char* name = g_mixer.SDL_GetCurrentAudioDriver();
    g_driverName = name ? name : "";
    g_mixer.Mix_AllocateChannels(Audio::kChannels);
    for (auto& s : g_sounds)
        for (int st = Audio::kLowestSemitone; st <= Audio::kHighestSemitone; ++st)
            if (auto& v = s->variants[st - Audio::kLowestSemitone]) {
                MakeSamples(*s, *v, st);
                MakeChunk(*v);
            }
    if (!StartMusic(0)) Audio::StopMusic(0);
    Audio::SetVolume(Audio::Volume());
}

// Starts Audio::Music() on the device, faded in; false when the mixer cannot read it.
bool StartMusic(float fadeIn) {
    const std::string& path = Audio::Music();
    if (!g_output || path.empty()) return true;
    if (g_musicLoaded != path) {
        if (g_music) g_mixer.Mix_FreeMusic(g_music);
        std::string file = Resources::FilePath(path, ".wav");
        g_music = g_mixer.Mix_LoadMUS(file.c_str());
        g_musicLoaded = g_music ? path : std::string();
        if (!g_music) {
            Log::Warning("Audio: music \"" + path + "\" not played: " + file + ": " + g_mixer.SDL_GetError());
            return false;
        }
    }
    g_mixer.Mix_FadeInMusic(g_music, -1, static_cast<int>(std::max(fadeIn, 0.0f) * 1000));
    return true;
}

bool Busy(const Voice& v, double now) { return v.sound != kNoSound && now >= v.start && now < v.end; }

}  // namespace

void Audio::Open(std::string_view driver) {
    if (g_audioUp && !g_output && driver != g_driver) {  // kept from a failed try with another driver
        g_mixer.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_audioUp = false;
    }
    g_wanted = true;
    g_tried = false;
    g_driver = driver;
}

void Audio::Close(bool keepDevice) {
    if (g_output) {
        g_mixer.Mix_HaltChannel(-1);
        g_mixer.Mix_HaltMusic();
        FreeChunks();
        if (g_music) g_mixer.Mix_FreeMusic(g_music);
        if (!keepDevice) g_mixer.Mix_CloseAudio();
    }
    if (g_audioUp && !keepDevice) {
        g_mixer.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_audioUp = false;
    }
    g_output = g_wanted = g_tried = false;
    g_driverName.clear();
    if (!g_forked) {
        g_music = nullptr;
        g_musicLoaded.clear();
        g_sounds.clear();
    }
    g_voices = {};
    s_musicPath.clear();
    s_musicVolume = 0;
}

bool Audio::HasOutput() { return g_output; }
const std::string& Audio::DriverName() { return g_driverName; }

void Audio::SetVolume(float volume) {
    s_volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyVolume();
}

void Audio::SetMuted(bool muted) {
    s_muted = muted;
    ApplyVolume();
}

void Audio::ApplyVolume() {
    if (!g_output) return;
    g_mixer.Mix_MasterVolume(ToMixer(EffectiveVolume()));
    g_mixer.Mix_VolumeMusic(ToMixer(s_musicVolume * EffectiveVolume()));
}

SoundId Audio::Load(std::string_view path, float minPitch, float maxPitch) {
    SoundId id = kNoSound;
    for (size_t i = 0; i < g_sounds.size(); ++i)
        if (g_sounds[i]->path == path) id = static_cast<SoundId>(i);
    if (id == kNoSound) {
        auto s = std::make_unique<Sound>();
        s->path = path;
        s->name = NameOf(path);
        std::string file = Resources::FilePath(path, ".wav"), error;
        s->ok = ReadWav(file, g_wanted ? &s->source : nullptr, s->sourceRate, s->frames, error);
        if (!s->ok) Log::Warning("Audio: sound \"" + s->path + "\" stays silent: " + file + ": " + error);
        id = static_cast<SoundId>(g_sounds.size());
        g_sounds.push_back(std::move(s));
    }
    Sound& s = *g_sounds[id];
    if (!s.ok) return kNoSound;
    auto semitone = [](float pitch) {
        int st = static_cast<int>(std::lround(12 * std::log2(std::max(pitch, 1e-3f))));
        return std::clamp(st, kLowestSemitone, kHighestSemitone);
    };
    int lo = std::min(semitone(std::min(minPitch, maxPitch)), 0),
        hi = std::max(semitone(std::max(minPitch, maxPitch)), 0);
    for (int st = lo; st <= hi; ++st) {
        auto& v = s.variants[st - kLowestSemitone];
        if (v) continue;
        v = std::make_unique<Variant>();
        v->frames = ResampledFrames(s.frames, s.sourceRate, st);
        MakeSamples(s, *v, st);
        MakeChunk(*v);
    }
    s.lowest = std::min(s.lowest, lo);
    s.highest = std::max(s.highest, hi);
    return id;
}

std::string_view Audio::Name(SoundId id) {
    return id >= 0 && id < static_cast<SoundId>(g_sounds.size()) ? std::string_view(g_sounds[id]->name) : "";
}

float Audio::Length(SoundId id) {
    if (id < 0 || id >= static_cast<SoundId>(g_sounds.size()) || !g_sounds[id]->ok) return 0;
    const Sound& s = *g_sounds[id];
    return static_cast<float>(s.frames) / static_cast<float>(s.sourceRate);
}

int Audio::Play(SoundId id, float volume, float pitch) {
    if (id < 0 || id >= static_cast<SoundId>(g_sounds.size()) || !g_sounds[id]->ok) return -1;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (!(volume > 0)) return -1;
    EnsureOutput();
    const Sound& s = *g_sounds[id];
    int st = static_cast<int>(std::lround(12 * std::log2(std::max(pitch, 1e-3f))));
    st = std::clamp(st, s.lowest, s.highest);
    const Variant& v = *s.variants[st - kLowestSemitone];
    const double now = Time::UnscaledTime(), length = static_cast<double>(v.frames) / kRate;

    int channel = -1;
    float quietest = 0;
    for (int c = 0; c < kChannels; ++c) {
        const Voice& voice = g_voices[c];
        if (!Busy(voice, now)) {
            channel = c;
            break;
        }
        // How loud it still is: its volume times the share of it left to play. The earliest of equals.
        float loud = voice.volume * static_cast<float>((voice.end - now) / (voice.end - voice.start));
        if (channel < 0 || loud < quietest || (loud == quietest && voice.start < g_voices[channel].start)) {
            channel = c;
            quietest = loud;
        }
    }
    if (Busy(g_voices[channel], now) && quietest > volume) return -1;
    g_voices[channel] = {id, volume, now, now + length};
    if (g_output && v.chunk) {
        g_mixer.Mix_Volume(channel, ToMixer(volume));
        g_mixer.Mix_PlayChannelTimed(channel, v.chunk, 0, -1);
    }
    Played.Raise(s.name, volume * EffectiveVolume(), std::exp2(static_cast<float>(st) / 12.0f));
    return channel;
}

void Audio::StopAll() {
    if (g_output) g_mixer.Mix_HaltChannel(-1);
    g_voices = {};
}

bool Audio::PlayMusic(std::string_view path, float volume, float fadeIn) {
    EnsureOutput();
    s_musicVolume = std::clamp(volume, 0.0f, 1.0f);
    if (path == s_musicPath) {
        ApplyVolume();
        return true;
    }
    std::string file = Resources::FilePath(path, ".wav"), error;
    int rate = 0;
    size_t frames = 0;
    if (!ReadWav(file, nullptr, rate, frames, error)) {
        Log::Warning("Audio: music \"" + std::string(path) + "\" not played: " + file + ": " + error);
        return false;
    }
    s_musicPath = path;
    if (!StartMusic(fadeIn)) {
        s_musicPath.clear();
        return false;
    }
    ApplyVolume();
    MusicStarted.Raise(s_musicPath);
    return true;
}

void Audio::StopMusic(float fadeOut) {
    if (s_musicPath.empty()) return;
    s_musicPath.clear();
    if (!g_output) return;
    if (fadeOut > 0) g_mixer.Mix_FadeOutMusic(static_cast<int>(fadeOut * 1000));
    else g_mixer.Mix_HaltMusic();
}

SoundId Audio::ChannelSound(int channel) {
    if (channel < 0 || channel >= kChannels) return kNoSound;
    return Busy(g_voices[channel], Time::UnscaledTime()) ? g_voices[channel].sound : kNoSound;
}

float Audio::ChannelVolume(int channel) { return ChannelSound(channel) != kNoSound ? g_voices[channel].volume : 0.0f; }

int Audio::MixerMasterVolume() { return g_output ? g_mixer.Mix_MasterVolume(-1) : -1; }
int Audio::MixerMusicVolume() { return g_output ? g_mixer.Mix_VolumeMusic(-1) : -1; }

}  // namespace hop
