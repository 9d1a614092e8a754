#include "help/ChmArchive.h"

#include <QFile>
#include <QFileInfo>

#include <chm_lib.h>

namespace help {

std::unique_ptr<ChmArchive> ChmArchive::open(const QString& fileName)
{
    // A pipe or a device would keep the reader waiting; a folder is no archive either.
    if (!QFileInfo(fileName).isFile())
        return nullptr;
    chmFile* handle = chm_open(QFile::encodeName(fileName).constData());
    if (!handle)
        return nullptr;
    return std::unique_ptr<ChmArchive>(new ChmArchive(handle));
}

ChmArchive::~ChmArchive() { chm_close(m_handle); }

std::optional<QByteArray> ChmArchive::read(const QString& path) const
{
    const QByteArray name = path.toUtf8();
    if (name.size() > CHM_MAX_PATHLEN)
        return std::nullopt;
    chmUnitInfo unit{};
    if (chm_resolve_object(m_handle, name.constData(), &unit) != CHM_RESOLVE_SUCCESS)
        return std::nullopt;
    if (unit.length > LONGUINT64(kMaxObjectSize))
        return std::nullopt;
    QByteArray bytes(qsizetype(unit.length), '\0');
    if (unit.length == 0)
        return bytes;
    const LONGINT64 got = chm_retrieve_object(m_handle, &unit, reinterpret_cast<unsigned char*>(bytes.data()), 0,
                                              LONGINT64(unit.length));
    if (got <= 0)
        return std::nullopt;
    bytes.truncate(qsizetype(got));
    return bytes;
}

namespace {

int collect(chmFile*, chmUnitInfo* unit, void* context)
{
    auto* names = static_cast<QStringList*>(context);
    const QString path = QString::fromUtf8(unit->path);
    if (path.startsWith(u'/') && path.size() > 1 && !path.endsWith(u'/') && path[1] != u'#' && path[1] != u'$')
        names->append(path);
    return CHM_ENUMERATOR_CONTINUE;
}

}  // namespace

QStringList ChmArchive::files() const
{
    QStringList names;
    chm_enumerate(m_handle, CHM_ENUMERATE_NORMAL | CHM_ENUMERATE_FILES, collect, &names);
    return names;
}

}  // namespace help
