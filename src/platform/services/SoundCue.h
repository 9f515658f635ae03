#pragma once
// SoundCue: how one sound is played, as data in a template or scene:
//   "launchSound": {"sound": "audio/Launch", "volume": 0.9, "minPitch": 0.85, "maxPitch": 1.3,
//                   "pitchVariation": 0.03}
// Play(loudness, pitchAt) plays the sound at volume x loudness and at the pitch pitchAt (0..1) of the
// way from minPitch to maxPitch on a musical scale (equal steps of pitchAt are equal intervals), varied
// at random by up to pitchVariation either way. The variation draws from the audio's own generator, so
// sounds never change the game's random sequence.

#include <string>

#include "platform/services/Audio.h"

namespace hop {

class FieldVisitor;

struct SoundCue {
    std::string sound;  // asset path; "" plays nothing
    float volume = 1;
    float minPitch = 1;
    float maxPitch = 1;
    float pitchVariation = 0;

    void Fields(FieldVisitor& v);
    // Loads the sound with the pitches this cue can ask for (call once the settings are read).
    void Load();
    // The channel it plays on, or -1.
    int Play(float loudness = 1, float pitchAt = 0) const;
    SoundId Id() const { return id_; }

private:
    SoundId id_ = kNoSound;
};

}  // namespace hop
