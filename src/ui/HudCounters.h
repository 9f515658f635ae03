#pragma once
// The HUD's readouts: the coin counter (counts to each new balance instead of jumping), the level
// counter (the player's level number) and the frame-rate readout.

#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/services/SoundCue.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace Root::Scripts::UI {

class CoinCounterPanel final : public hop::Component {
public:
    HOP_COMPONENT(CoinCounterPanel)
    hop::Ref<hop::Text> coinCounterText;
    // Seconds of one count.
    float duration = 1;
    // Where coins flying to the counter land (the coin icon); null: the text.
    hop::Ref<hop::RectTransform> coinIcon;
    // Played as a count steps on, at most once every tickInterval seconds.
    hop::SoundCue countTick;
    float tickInterval = 0.06f;

    // Counts from the number shown now to softCurrency. A count already running is left to finish:
    // the one started last writes last, so the text settles on the newest balance.
    void UpdateCounter(int32_t softCurrency);
    // The number the text shows (0 when it shows none).
    int32_t Shown() const;
    hop::RectTransform* FlightTarget() const;

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Write(int32_t value);
    void Step(int32_t value);
    float _lastTick = -1e9f;
};

class LevelCounterPanel final : public hop::Component {
public:
    HOP_COMPONENT(LevelCounterPanel)
    // Shows the player's level number; the index a level load carries is not shown, since a recycled
    // level past the last authored one has an index other than the player's level.
    void UpdateText(int32_t levelIndex);

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

    hop::Ref<hop::Text> _levelCounterText;
};

// Frames per second of the last frame, truncated. Shown in debug builds, and in any build while the
// debug panel is open; otherwise its text is off and nothing is computed.
class FPS final : public hop::Component {
public:
    HOP_COMPONENT(FPS)
    int32_t current = 0;

    static bool Wanted();

    void OnCreated() override;
    void OnFrame() override;

private:
    hop::Ref<hop::Text> _text;
};

}  // namespace Root::Scripts::UI
