#include "lang/Settings.h"

#include "lang/UserHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#include <utility>

namespace lang {
namespace {

constexpr auto kOrganization = "Zorvane";
constexpr auto kApplication = "Zorvane";
constexpr auto kSection = "Startup";

QString sectionKey(const QString& key) { return QString::fromLatin1(kSection) + u'/' + key; }

// Far beyond any real store of eight short values; QSettings would read and parse a file of
// any size in full, each time a store is made.
constexpr qint64 kMaxStoreBytes = 1024 * 1024;

// QSettings reads every file of the store as it is made, and a pipe in place of one would hold
// the program there for good, before its window ever shows; a huge file holds it for seconds.
// Where the store's files are is learnt from a store of a name nobody uses, which follows the
// same rules and paths.
bool storeCanBeOpened()
{
    if (!userHomeUsable())
        return false;
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        const QSettings probe(QSettings::NativeFormat, scope, QStringLiteral("zorvane-store-probe"),
                              QStringLiteral("probe"));
        // <folder>/zorvane-store-probe/probe.conf: the store's files are <folder>/Zorvane.conf
        // and <folder>/Zorvane/Zorvane.conf.
        const QDir folder = QFileInfo(QFileInfo(probe.fileName()).path()).dir();
        for (const QString& file : {QString::fromLatin1(kOrganization) + QStringLiteral(".conf"),
                                    QString::fromLatin1(kOrganization) + u'/' + QString::fromLatin1(kApplication) +
                                        QStringLiteral(".conf")}) {
            const QFileInfo info(folder.filePath(file));
            if (info.exists() && (!info.isFile() || info.size() > kMaxStoreBytes))
                return false;
        }
    }
    return true;
}

QString readFrom(const QSettings& store, const QString& key, const QString& defaultValue)
{
    const QVariant value = store.value(sectionKey(key));
    if (!value.isValid())
        return defaultValue;
    // An ini line such as "a, b" comes back as a list; keep its text rather than lose it.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

// QSettings writes under a lock file beside the store and waits for it without end. Another
// copy of the program holds it for a moment only; a folder, a pipe or a dangling link in its
// place would never let go, and the program would hang (at its first start, before its
// window shows). The probe's own check of a stale lock would open a pipe and wait there too.
bool lockCanBeTaken(const QSettings& store)
{
    const QString lock = store.fileName() + QStringLiteral(".lock");
    // The store's folder is made as the store is written; in a folder not made yet nothing
    // can stand in the lock's way.
    if (!QFileInfo(store.fileName()).dir().exists())
        return true;
#ifdef Q_OS_UNIX
    struct stat status {};
    if (::lstat(QFile::encodeName(lock).constData(), &status) == 0 && !S_ISREG(status.st_mode))
        return false;
#else
    const QFileInfo info(lock);
    if (info.isSymLink() || (info.exists() && !info.isFile()))
        return false;
#endif
    QLockFile probe(lock);
    if (!probe.tryLock(1000))
        return false;
    probe.unlock();
    return true;
}

}  // namespace

QString readSetting(const QString& key, const QString& defaultValue)
{
    // A store that cannot be read is an empty one: every reader gets its default.
    if (!storeCanBeOpened())
        return defaultValue;
    return readFrom(QSettings(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication)), key,
                    defaultValue);
}

void writeSetting(const QString& key, const QString& value)
{
    if (!storeCanBeOpened())
        return;
    QSettings store(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
    if (!lockCanBeTaken(store))
        return;
    store.setValue(sectionKey(key), value);
    // Durable at return: the next reader anywhere in the program sees it.
    store.sync();
}

namespace {

// Key names and the members that hold them, in the order the keys are written.
constexpr std::pair<const char*, QString Preferences::*> kPreferenceKeys[] = {
    {"onePOnly", &Preferences::onePOnly},   {"cheatAllow", &Preferences::cheatAllow},
    {"clrHides", &Preferences::clrHides},   {"langOverride", &Preferences::langOverride},
    {"statsClr", &Preferences::statsClr},   {"startLang", &Preferences::startLang},
    {"statsMore", &Preferences::statsMore},
};

}  // namespace

Preferences defaultPreferences()
{
    return {QStringLiteral("FALSE"), QStringLiteral("CHT"), QStringLiteral("FALSE"), QStringLiteral("FALSE"),
            QStringLiteral("CLR"),   QStringLiteral("ENG"), QStringLiteral("FALSE")};
}

Preferences readPreferences()
{
    const Preferences defaults = defaultPreferences();
    if (!storeCanBeOpened())
        return defaults;
    // One store for the seven: each one made reads the store's files again.
    const QSettings store(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
    Preferences values;
    for (const auto& [key, member] : kPreferenceKeys)
        values.*member = readFrom(store, QString::fromLatin1(key), defaults.*member);
    return values;
}

void writePreferences(const Preferences& values)
{
    for (const auto& [key, member] : kPreferenceKeys)
        writeSetting(QString::fromLatin1(key), values.*member);
}

}  // namespace lang
