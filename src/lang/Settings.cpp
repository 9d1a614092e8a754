#include "lang/Settings.h"

#include <QSettings>

namespace lang {
namespace {

constexpr auto kOrganization = "Zorvane";
constexpr auto kApplication = "Zorvane";
constexpr auto kSection = "Startup";

QString sectionKey(const QString& key) { return QString::fromLatin1(kSection) + u'/' + key; }

}  // namespace

QString readSetting(const QString& key, const QString& defaultValue)
{
    const QSettings store(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
    const QVariant value = store.value(sectionKey(key));
    if (!value.isValid())
        return defaultValue;
    // An ini line such as "a, b" comes back as a list; keep its text rather than lose it.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

void writeSetting(const QString& key, const QString& value)
{
    QSettings store(QString::fromLatin1(kOrganization), QString::fromLatin1(kApplication));
    store.setValue(sectionKey(key), value);
    // Durable at return: the next reader anywhere in the program sees it.
    store.sync();
}

}  // namespace lang
