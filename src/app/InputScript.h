#pragma once
// Pointer events by frame, read from a JSON file and fed to the engine's input as a finger would:
//   {"events": [{"frame": 30, "type": "down", "x": 540, "y": 700},
//               {"frame": 31, "type": "move", "x": 540, "y": 640},
//               {"frame": 60, "type": "up",   "x": 540, "y": 520}]}
// Positions are reference-screen pixels (origin bottom-left, y up). Frames count from 1.
// A recording made with --record also holds "seed" (the run's random seed) and "frameTimes" (each
// frame's duration in seconds, from frame 1), so that a headless replay runs the very same frames.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Input.h"

namespace hop {

class InputScript {
public:
    // Reads the file; false with error "FILE: /events/3/type: ..." when it is not a valid script.
    bool Load(const std::string& file, std::string& error);
    // Adds an event after the loaded ones; frames must not go back (hopline-solve's pulls as it plays them).
    void Append(int64_t frame, const PointerEvent& event);
    // Pushes the events of the given frame (call before running that frame).
    void Feed(int64_t frame);
    bool Finished() const { return next_ >= events_.size(); }
    int64_t LastFrame() const { return events_.empty() ? 0 : events_.back().frame; }
    // Presses in the script: the launches of a winning line.
    int Presses() const {
        int n = 0;
        for (const Scripted& s : events_) n += s.event.type == PointerType::Down;
        return n;
    }
    // The recorded duration of frame (from 1), or fallback past the recording or without one.
    float FrameTime(int64_t frame, float fallback) const {
        return frame >= 1 && static_cast<size_t>(frame) <= frameTimes_.size()
                   ? frameTimes_[static_cast<size_t>(frame - 1)]
                   : fallback;
    }
    size_t RecordedFrames() const { return frameTimes_.size(); }
    const std::optional<uint32_t>& Seed() const { return seed_; }

private:
    struct Scripted {
        int64_t frame;
        PointerEvent event;
        size_t index;
    };
    std::vector<Scripted> events_;
    size_t next_ = 0;
    std::vector<float> frameTimes_;
    std::optional<uint32_t> seed_;
};

// --record: the pointer events and the duration of every frame of a window run, written as a script
// that --input plays back headless.
class InputRecorder {
public:
    void Start(uint32_t seed) {
        seed_ = seed;
        frameTimes_.clear();
        events_.clear();
    }
    // The events pushed for frame, which lasts dt seconds.
    void Frame(int64_t frame, float dt, const std::vector<PointerEvent>& events);
    bool Write(const std::string& file, std::string& error) const;

private:
    uint32_t seed_ = 0;
    std::vector<float> frameTimes_;
    std::vector<std::pair<int64_t, PointerEvent>> events_;
};

}  // namespace hop
