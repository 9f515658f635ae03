#pragma once
// Pointer events by frame, read from a JSON file and fed to the engine's input as a finger would:
//   {"events": [{"frame": 30, "type": "down", "x": 540, "y": 700},
//               {"frame": 31, "type": "move", "x": 540, "y": 640},
//               {"frame": 60, "type": "up",   "x": 540, "y": 520}]}
// Positions are reference-screen pixels (origin bottom-left, y up). Frames count from 1.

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

private:
    struct Scripted {
        int64_t frame;
        PointerEvent event;
        size_t index;
    };
    std::vector<Scripted> events_;
    size_t next_ = 0;
};

}  // namespace hop
