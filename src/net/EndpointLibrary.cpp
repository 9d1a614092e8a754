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

std::unique_ptr<Endpoint> makeEndpoint(EndpointEvents& events, QObject* parent)
{
    QStringList failures;
    for (const QString& candidate : endpointLibraryCandidates()) {
        if (!QFileInfo(candidate).isFile()) {
            failures.append(candidate + QStringLiteral(": no such file"));
            continue;
        }
        // The library stays loaded for the rest of the run: endpoints may come and go.
        QLibrary library(candidate);
        const auto factory = reinterpret_cast<EndpointFactory>(library.resolve(kEndpointFactoryName));
        if (!factory) {
            failures.append(library.errorString());
            continue;
        }
        if (Endpoint* endpoint = factory(kEndpointInterfaceVersion, &events, parent))
            return std::unique_ptr<Endpoint>(endpoint);
        failures.append(candidate + QStringLiteral(": built for another version of the program"));
    }
    qWarning().noquote() << "Two-player games are not available: the network library could not be loaded ("
                         << failures.join(QStringLiteral("; ")) << ")";
    return nullptr;
}

void setEndpointLibrary(const QString& path) { g_library = path; }

}  // namespace net
