/*
 * Holds the one ad provider in use and creates providers by name. Until another is set, and
 * whenever null is set, a do-nothing provider stands in, so callers can use the reference without
 * a null check.
 */
#include "platform/ads/AdProvider.h"

#include "platform/ads/HouseAdProvider.h"

namespace hop {

namespace {

// Load and Show send no notification, not even a failure, so a caller must not wait for one;
// Connected tells it beforehand.
class NoAdProvider final : public AdProvider {
public:
    const char* Name() const override { return "none"; }
    bool Connected() const override { return false; }
    void SetListener(AdListener*) override {}
    void Initialize(const std::string&) override {}
    void Load(AdFormat, const std::string&) override {}
    bool IsReady(AdFormat, const std::string&) const override { return false; }
    void Show(AdFormat, const std::string&) override {}
    void HideBanner(const std::string&) override {}
    bool Showing(AdFormat&) const override { return false; }
};

// Built on first use, so it works even when called during the construction of globals.
std::unique_ptr<AdProvider>& Current() {
    static std::unique_ptr<AdProvider> p = std::make_unique<NoAdProvider>();
    return p;
}

}  // namespace

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "Banner";
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded";
    }
    return "?";
}

AdProvider& Ads::Provider() { return *Current(); }

// Destroys the previous provider, so references from Provider() must not be kept across this call.
// The listener is not carried over.
void Ads::SetProvider(std::unique_ptr<AdProvider> provider) {
    Current() = provider ? std::move(provider) : std::make_unique<NoAdProvider>();
}

std::unique_ptr<AdProvider> Ads::Create(std::string_view name) {
    if (name == "none") return std::make_unique<NoAdProvider>();
    if (name == "house") return std::make_unique<HouseAdProvider>();
    return nullptr;
}

}  // namespace hop
