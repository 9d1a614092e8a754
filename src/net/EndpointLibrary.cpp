#include "net/EndpointLibrary.h"

#include "files/InstallFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QtDebug>

namespace net {
namespace {

QString g_library;

}  // namespace

QStringList endpointLibraryCandidates()
{
    if (!g_library.isEmpty())
        return {g_library};
    const QString name = QStringLiteral(ZORVANE_NET_LIBRARY_FILE);
    const QString here = QCoreApplication::applicationDirPath();
    const files::FolderLayout layout = files::libraryFolderLayout();
    QStringList candidates{files::installFolderFor(here, layout) + u'/' + name};
    // Only a program inside the build tree takes code from the build folder.
    const QString built = QDir::cleanPath(layout.buildDir) + u'/' + name;
    if (!layout.buildDir.isEmpty() && files::isWithinFolder(here, layout.buildDir) && !candidates.contains(built))
        candidates.append(built);
    return candidates;
}

namespace {

// The named entry point of the first candidate library that has one, or null, with what went
// wrong with each candidate in failures.
QFunctionPointer entryPoint(const char* name, QStringList& failures)
{
    for (const QString& candidate : endpointLibraryCandidates()) {
        if (!QFileInfo(candidate).isFile()) {
            failures.append(candidate + QStringLiteral(": no such file"));
            continue;
        }
        // The library stays loaded for the rest of the run: endpoints may come and go.
        QLibrary library(candidate);
        if (const QFunctionPointer entry = library.resolve(name))
            return entry;
        failures.append(library.errorString());
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<Endpoint> makeEndpoint(EndpointEvents& events, QObject* parent)
{
    QStringList failures;
    if (const auto factory = reinterpret_cast<EndpointFactory>(entryPoint(kEndpointFactoryName, failures))) {
        if (Endpoint* endpoint = factory(kEndpointInterfaceVersion, &events, parent))
            return std::unique_ptr<Endpoint>(endpoint);
        failures.append(QStringLiteral("built for another version of the program"));
    }
    qWarning().noquote() << "Two-player games are not available: the network library could not be loaded ("
                         << failures.join(QStringLiteral("; ")) << ")";
    return nullptr;
}

std::unique_ptr<Discovery> makeDiscovery(DiscoveryEvents& events, QObject* parent)
{
    // Discovery is a convenience: a library without it, or none at all, leaves the panel as
    // it always was, and the endpoint has already said what is missing.
    QStringList failures;
    const auto factory = reinterpret_cast<DiscoveryFactory>(entryPoint(kDiscoveryFactoryName, failures));
    return std::unique_ptr<Discovery>(factory ? factory(kDiscoveryInterfaceVersion, &events, parent) : nullptr);
}

std::unique_ptr<PortMapping> makePortMapping(PortMappingEvents& events, QObject* parent)
{
    // Like discovery, a convenience the game plays without.
    QStringList failures;
    const auto factory = reinterpret_cast<PortMappingFactory>(entryPoint(kPortMappingFactoryName, failures));
    return std::unique_ptr<PortMapping>(factory ? factory(kPortMappingInterfaceVersion, &events, parent) : nullptr);
}

void setEndpointLibrary(const QString& path) { g_library = path; }

}  // namespace net
