#pragma once

#include "net/Discovery.h"
#include "net/Endpoint.h"
#include "net/PortMapping.h"

#include <QString>
#include <QStringList>

#include <memory>

// Finds and loads the network library that makes endpoints. An installed program takes it
// from the install's library folder; a program run from its build tree (the tests and
// benchmarks too) from the build folder; any other from its own folder.
namespace net {

// The files tried, in order, for the running program.
QStringList endpointLibraryCandidates();
// A new endpoint reporting to events, its objects below parent, or null (with a warning) when
// the library cannot be loaded or was built for other interfaces.
std::unique_ptr<Endpoint> makeEndpoint(EndpointEvents& events, QObject* parent);
// Discovery of games on the network from the same library, or null (silently) when the
// library is missing or was built without it.
std::unique_ptr<Discovery> makeDiscovery(DiscoveryEvents& events, QObject* parent);
// The forwarding of ports by the home router from the same library, or null (silently) when
// the library is missing or was built without it.
std::unique_ptr<PortMapping> makePortMapping(PortMappingEvents& events, QObject* parent);
// Replaces the candidates with this one file, for tests; an empty text goes back to the usual ones.
void setEndpointLibrary(const QString& path);

}  // namespace net
