#pragma once

#include <QList>
#include <QNetworkAddressEntry>

namespace net {

// The addresses of this machine's interfaces that are up and running, loopback left out, in
// the system's order.
QList<QNetworkAddressEntry> machineAddresses();

}  // namespace net
