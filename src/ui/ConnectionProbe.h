#pragma once
// The connectivity probe: one plain GET of a fixed public page tells whether the device is online.
// Shared by every screen that offers a rewarded ad.

#include <functional>
#include <string>

#include "platform/engine/Routine.h"

namespace Root::Scripts::UI {

struct ConnectionProbe {
    // The page fetched: always reachable when the device is online (--probe-url sets another).
    static inline std::string address = "https://example.com/";
};

// Fetches ConnectionProbe::address and calls callback(true) unless the fetch failed to connect or was
// answered with an HTTP error. Start it on the caller's own component; stopping it, or removing or
// deactivating its host, aborts the fetch and the callback never runs. callback must be set.
hop::Routine CheckInternetConnection(std::function<void(bool)> callback);

}  // namespace Root::Scripts::UI
