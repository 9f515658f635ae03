#include "app/Services.h"

#include <filesystem>

#include "platform/ads/AdProvider.h"
#include "platform/analytics/AppEvents.h"
#include "platform/analytics/EventUploader.h"
#include "platform/net/WebRequest.h"
#include "platform/services/SettingsStore.h"
#include "ui/ConnectionProbe.h"

namespace hop {

namespace {
// At exit, queued events get this long to reach the collector; the rest wait for the next run.
constexpr double kExitFlushSeconds = 2;
}  // namespace

bool StartServices(const Options& o, std::string& error) {
    WebRequests::SetOffline(o.offline);
    // Headless runs are frame-exact: a frame waits for the awaited requests in flight.
    WebRequests::SetWaitForAwaited(o.headless);
    if (!o.probeUrl.empty()) Root::Scripts::UI::ConnectionProbe::address = o.probeUrl;
    auto provider = Ads::Create(o.ads);
    if (!provider) {
        error = "unknown ad provider: " + o.ads;
        return false;
    }
    Ads::SetProvider(std::move(provider));
    AppEvents::SetInitFails(o.eventsInitFail);
    if (!o.events.empty() && !AppEvents::OpenFile(o.events, error)) return false;
    if (!o.eventsUrl.empty()) {
        // The queue lives in the user's data folder, beside the settings store.
        std::filesystem::path folder = std::filesystem::path(SettingsStore::File()).parent_path();
        if (folder.empty()) folder = std::filesystem::current_path();
        if (!EventUploader::Start(o.eventsUrl, folder.string(), error)) return false;
    }
    return true;
}

void StopServices() {
    EventUploader::Stop(kExitFlushSeconds);
    AppEvents::Close();
    Ads::SetProvider(nullptr);
    WebRequests::SetWaitForAwaited(false);
}

}  // namespace hop
