#include "app/Services.h"

#include "platform/ads/AdProvider.h"
#include "platform/net/WebRequest.h"
#include "ui/ConnectionProbe.h"

namespace hop {

bool StartServices(const Options& o, std::string& error) {
    WebRequests::SetOffline(o.offline);
    // Headless runs are frame-exact: a frame waits for the awaited requests in flight.
    WebRequests::SetWaitForAwaited(o.headless);
    if (!o.probeUrl.empty()) Root::Scripts::UI::ConnectionProbe::address = o.probeUrl;
    auto provider = Ads::Create(o.ads);
    if (!provider) {
        error = "unknown ad provider \"" + o.ads + "\"";
        return false;
    }
    Ads::SetProvider(std::move(provider));
    return true;
}

void StopServices() {
    Ads::SetProvider(nullptr);
    WebRequests::SetWaitForAwaited(false);
}

}  // namespace hop
