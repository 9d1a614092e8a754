#pragma once

#include <miniupnpc/miniupnpc.h>

namespace net {

// The home router as UPnP-IGD describes it, found by one search and kept for the questions
// that follow; for IPv4 forwardings and IPv6 openings alike.
struct Igd {
    bool found = false;
    UPNPUrls urls{};
    IGDdatas data{};
    // This machine's address as the router sees it.
    char lanAddress[64] = {};

    Igd() = default;
    Igd(const Igd&) = delete;
    Igd& operator=(const Igd&) = delete;
    ~Igd() { drop(); }

    // Searches over IPv4 or IPv6, forgetting the router found before; what UPNP_GetValidIGD
    // says of the one found (1 connected, 2 not connected, 3 not a gateway), 0 when none.
    int search(bool ipv6)
    {
        drop();
        // One search, each type costing the whole wait: a router of any version answers for
        // the first one too.
        static const char* const kTypes[] = {"urn:schemas-upnp-org:device:InternetGatewayDevice:1", nullptr};
        int error = 0;
        UPNPDev* devices = upnpDiscoverDevices(kTypes, kDiscoveryMs, nullptr, nullptr, UPNP_LOCAL_PORT_ANY,
                                               ipv6 ? 1 : 0, 2, &error, 0);
        if (!devices)
            return 0;
        const int answer = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress);
        freeUPNPDevlist(devices);
        found = answer != 0;
        return answer;
    }
    void drop()
    {
        if (found)
            FreeUPNPUrls(&urls);
        found = false;
    }

    // How long a search waits: a home router answers within milliseconds, and a network
    // without one should cost the host a few seconds on the router's thread, nothing on the
    // window's.
    static constexpr int kDiscoveryMs = 1200;
};

}  // namespace net
