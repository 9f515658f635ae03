// A settings store file and the player record in it: opened, the record loaded, changed and saved,
// and the saved store read back, which must hold the record just saved.
#include "core/PlayerProfile.h"
#include "fuzz/FuzzSupport.h"
#include "platform/services/SettingsStore.h"

using Root::Scripts::PlayerProfile;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string file = fuzz::WriteInput(data, size, "S");
    std::remove((file + ".side").c_str());
    hop::SettingsStore::Open(file);
    PlayerProfile::Load();
    PlayerProfile::AddSoftCurrency(1);
    PlayerProfile::IncrementLevel();
    std::string saved = PlayerProfile::Data()->ToJson();
    PlayerProfile::Save();
    bool ok = !hop::SettingsStore::LastSaveFailed();
    std::string savedTo = hop::SettingsStore::SaveFile();
    hop::SettingsStore::Close();
    // Nothing may be lost: the record saved is the record read back.
    hop::SettingsStore::Open(savedTo);
    if (ok && hop::SettingsStore::GetString(PlayerProfile::PlayerDataKey) != saved) std::abort();
    hop::SettingsStore::Close();
    for (int n = 1; n < 4; ++n) std::remove((file + ".unreadable" + (n == 1 ? "" : "." + std::to_string(n))).c_str());
    return 0;
}
