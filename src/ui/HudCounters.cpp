/*
 * Keeps three HUD texts current. The coin counter tweens from the number in its text to each new
 * balance, so the text itself is its state; the level counter rereads the profile on LevelLoaded;
 * the frame-rate readout polls every frame. Both counters fill their text from the profile when
 * created and listen only while enabled, so a change made while they are disabled waits for the
 * next event.
 */
#include "ui/HudCounters.h"

#include <charconv>

#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "foundation/StringCache.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/services/DebugPanel.h"
#include "platform/tween/Tweens.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(CoinCounterPanel);
HOP_REGISTER_COMPONENT(LevelCounterPanel);
HOP_REGISTER_COMPONENT(FPS);

void CoinCounterPanel::Fields(hop::FieldVisitor& v) {
    v("coinCounterText", coinCounterText);
    v("duration", duration);
    v("coinIcon", coinIcon);
    v("countTick", countTick);
    v("tickInterval", tickInterval);
}

void CoinCounterPanel::OnCreated() {
    countTick.Load();
    Write(PlayerProfile::SoftCurrency());
}

void CoinCounterPanel::OnEnabled() { Hub::SoftCurrencyValueChanged.Subscribe<&CoinCounterPanel::UpdateCounter>(this); }

void CoinCounterPanel::OnDisabled() {
    Hub::SoftCurrencyValueChanged.Unsubscribe<&CoinCounterPanel::UpdateCounter>(this);
}

// Parses the text back into a number. Parsing stops at the first non-digit, and value stays 0 when
// the text does not start with a number or the number overflows.
int32_t CoinCounterPanel::Shown() const {
    const hop::Text* t = coinCounterText.Get();
    if (!t) return 0;
    int32_t value = 0;
    const char* begin = t->text.data();
    std::from_chars(begin, begin + t->text.size(), value);
    return value;
}

hop::RectTransform* CoinCounterPanel::FlightTarget() const {
    if (hop::RectTransform* icon = coinIcon.Get()) return icon;
    const hop::Text* t = coinCounterText.Get();
    return t ? t->GetGameObject()->GetComponent<hop::RectTransform>() : nullptr;
}

void CoinCounterPanel::Write(int32_t value) {
    if (hop::Text* t = coinCounterText.Get()) t->text = Utility::StringCache::CachedString(value);
}

void CoinCounterPanel::UpdateCounter(int32_t softCurrency) {
    // Captured once, so a count begins at what is on display even midway through another: with 40
    // showing and a new balance of 100, it runs from 40 to 100.
    const int32_t startValue = Shown();
    hop::Tweens::To<int32_t>([startValue] { return startValue; }, [this](int32_t v) { Step(v); }, softCurrency,
                             duration)
        .SetLink(this);
}

void CoinCounterPanel::Step(int32_t value) {
    float now = hop::Time::UnscaledTime();
    // Must run before Write, after which Shown() would equal value and no tick would play. Frames
    // that repeat the same number stay silent.
    if (value != Shown() && now - _lastTick >= tickInterval) {
        countTick.Play();
        _lastTick = now;
    }
    Write(value);
}

void LevelCounterPanel::Fields(hop::FieldVisitor& v) { v("levelCounterText", _levelCounterText); }

void LevelCounterPanel::OnCreated() { UpdateText(PlayerProfile::CurrentLevel()); }

void LevelCounterPanel::OnEnabled() { Hub::LevelLoaded.Subscribe<&LevelCounterPanel::UpdateText>(this); }

void LevelCounterPanel::OnDisabled() { Hub::LevelLoaded.Unsubscribe<&LevelCounterPanel::UpdateText>(this); }

void LevelCounterPanel::UpdateText(int32_t) {
    if (hop::Text* t = _levelCounterText.Get())
        t->text = Utility::StringCache::CachedString(PlayerProfile::CurrentLevel());
}

bool FPS::Wanted() {
#if HOPLINE_DEBUG
    return true;
#else
    return hop::DebugPanel::Visible();
#endif
}

void FPS::OnCreated() {
    _text = GetGameObject()->GetComponent<hop::Text>();
    if (hop::Text* t = _text.Get()) t->SetEnabled(Wanted());
}

void FPS::OnFrame() {
    hop::Text* t = _text.Get();
    if (!t) return;
    const bool wanted = Wanted();
    if (t->Enabled() != wanted) t->SetEnabled(wanted);
    if (!wanted) return;
    const float dt = hop::Time::UnscaledDeltaTime();
    // A zero delta, which cannot be divided by, reads as 0; 0.016 seconds gives 62.
    current = dt > 0 ? static_cast<int32_t>(1.0f / dt) : 0;
    t->text = Utility::StringCache::CachedString(current);
}

}  // namespace Root::Scripts::UI
