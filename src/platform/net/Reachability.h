#pragma once
// Whether the device could reach a network at all (no probe): a network interface other than loopback
// is up with an address. Airplane mode (WebRequests::SetOffline) reports none.

namespace hop {

class Reachability {
public:
    static bool Reachable();
};

}  // namespace hop
