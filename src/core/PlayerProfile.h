#pragma once
// The player profile: the stored record behind a static facade, plus the coins of the current attempt
// (not stored). It is also a scene component so that it hears focus loss and pause, when it saves.

#include <cstdint>
#include <optional>

#include "core/PlayerData.h"
#include "platform/engine/Component.h"

namespace Root::Scripts {

class PlayerProfile final : public hop::Component {
public:
    HOP_COMPONENT(PlayerProfile)
    static constexpr const char* PlayerDataKey = "PlayerDataKey";
    // Where an unreadable stored text is kept before a fresh record replaces it.
    static constexpr const char* UnreadableDataKey = "PlayerDataKey.unreadable";

    static int32_t SoftCurrency();
    // Raises SoftCurrencyValueChanged with the new balance.
    static void SetSoftCurrency(int32_t value);
    // No event: parts that show the level read it when LevelLoaded arrives.
    static int32_t CurrentLevel();
    static void SetCurrentLevel(int32_t value);
    static bool AudioEnabled();
    // Sets the listener volume (1 on, 0 off) and raises AudioValueChanged, even when unchanged.
    static void SetAudioEnabled(bool value);
    static bool VibrationEnabled();
    // Sets the haptics switch and raises VibrationValueChanged, even when unchanged.
    static void SetVibrationEnabled(bool value);
    static int32_t CoinCollectedAtLevel() { return _coinCollectedAtLevel; }
    static void SetCoinCollectedAtLevel(int32_t value) { _coinCollectedAtLevel = value; }

    static void ToggleAudio(bool enable) { SetAudioEnabled(enable); }
    static void IncrementLevel() { SetCurrentLevel(CurrentLevel() + 1); }
    // Wraps round like 32-bit arithmetic rather than overflowing.
    static void AddSoftCurrency(int32_t amount) {
        SetSoftCurrency(static_cast<int32_t>(static_cast<uint32_t>(SoftCurrency()) + static_cast<uint32_t>(amount)));
    }
    // Leaves the balance (and raises nothing) when it would go below 0.
    static void RemoveSoftCurrency(int32_t amount);
    static void AddCoin(int32_t coin) { _coinCollectedAtLevel += coin; }
    static void ResetCoin() { _coinCollectedAtLevel = 0; }

    // Reads the stored record; runs once before the first scene is built.
    static void Load();
    // Writes the record and flushes the store at once.
    static void Save();
    // The record in memory (absent only before Load).
    static const std::optional<PlayerData>& Data() { return _data; }

    void OnFocus(bool hasFocus) override;
    void OnPause(bool paused) override;

private:
    static PlayerData& Record();
    static inline std::optional<PlayerData> _data;
    static inline int32_t _coinCollectedAtLevel = 0;
};

}  // namespace Root::Scripts
