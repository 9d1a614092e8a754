#include "lang/Settings.h"

#include <QSettings>

#include <utility>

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
    Preferences values;
    for (const auto& [key, member] : kPreferenceKeys)
        values.*member = readSetting(QString::fromLatin1(key), defaults.*member);
    return values;
}

void writePreferences(const Preferences& values)
{
    for (const auto& [key, member] : kPreferenceKeys)
        writeSetting(QString::fromLatin1(key), values.*member);
}

}  // namespace lang
