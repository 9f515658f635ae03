/*
 * Answers from the system's interface list, sending nothing. A failed lookup counts as
 * unreachable.
 */
#include "platform/net/Reachability.h"

#ifndef __EMSCRIPTEN__
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

#include "platform/net/WebRequest.h"

namespace hop {

#ifdef __EMSCRIPTEN__
// The browser build makes no web requests (WebRequest.cpp): nothing is reachable.
bool Reachability::Reachable() { return false; }
#else
bool Reachability::Reachable() {
    if (WebRequests::Offline()) return false;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* i = list; i && !found; i = i->ifa_next) {
        // An entry may carry no address, so that is tested before its family is read. Other
        // families, such as link-layer entries, do not count as a connection.
        if (!i->ifa_addr || (i->ifa_flags & IFF_LOOPBACK) || !(i->ifa_flags & IFF_UP)) continue;
        const int family = i->ifa_addr->sa_family;
        found = family == AF_INET || family == AF_INET6;
    }
    freeifaddrs(list);
    return found;
}
#endif

}  // namespace hop
