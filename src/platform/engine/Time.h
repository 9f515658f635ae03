#pragma once
// Frame and physics time. Scaled time drives game code, routines and tweens; unscaled time is the
// real frame duration. During a physics step DeltaTime() reads the fixed step length.

#include <cstdint>

namespace hop {

class Time {
public:
    static float DeltaTime() { return s_inFixedStep ? s_fixedDelta : s_delta; }
    static float UnscaledDeltaTime() { return s_unscaledDelta; }
    static float FixedDeltaTime() { return s_fixedDelta; }
    static float TimeScale() { return s_timeScale; }
    static void SetTimeScale(float scale) { s_timeScale = scale < 0 ? 0 : scale; }
    // Game clock: the sum of scaled frame durations since start.
    static float GameTime() { return static_cast<float>(s_gameTime); }
    static double GameTimeD() { return s_gameTime; }
    static float UnscaledTime() { return static_cast<float>(s_unscaledTime); }
    static float FixedTime() { return static_cast<float>(s_fixedTime); }
    static int64_t FrameCount() { return s_frame; }
    static bool InFixedStep() { return s_inFixedStep; }
    // How far the frame has run into the next physics step, 0..1 (the unstepped rest over the step
    // length): drawing bodies between their last two step poses by it hides the 50 / 60 Hz beat.
    static float StepFraction() {
        double f = s_fixedDelta > 0 ? s_accumulator / s_fixedDelta : 0;
        return static_cast<float>(f < 0 ? 0 : (f > 1 ? 1 : f));
    }
    static int TargetFrameRate() { return s_targetFrameRate; }
    static void SetTargetFrameRate(int fps) { s_targetFrameRate = fps; }
    // Longest frame duration fed to the game (a stall does not make time jump further).
    static constexpr float kMaxDelta = 1.0f / 3.0f;
    static constexpr int kMaxStepsPerFrame = 5;

private:
    friend class Engine;
    friend class TimeControl;
    static inline float s_delta = 0;
    static inline float s_unscaledDelta = 0;
    static inline float s_fixedDelta = 0.02f;
    static inline float s_timeScale = 1;
    static inline double s_gameTime = 0;
    static inline double s_unscaledTime = 0;
    static inline double s_fixedTime = 0;
    static inline double s_accumulator = 0;
    static inline int64_t s_frame = 0;
    static inline bool s_inFixedStep = false;
    static inline int s_targetFrameRate = 60;
};

}  // namespace hop
