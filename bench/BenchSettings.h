#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Points the settings store and the XDG folders at a folder of the benchmark's own, holding a
// store past the first start's file-type registration, and the windows at the offscreen
// platform unless QT_QPA_PLATFORM says otherwise. Call before the application object exists.
inline bool useOwnSettings(const QTemporaryDir& root)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!root.isValid())
        return false;
    const QDir dir(root.path());
    dir.mkpath(QStringLiteral("config/Zorvane"));
    dir.mkpath(QStringLiteral("data"));
    QFile conf(dir.filePath(QStringLiteral("config/Zorvane/Zorvane.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write("[Startup]\nAssocCheck=TRUE\n") < 0)
        return false;
    conf.close();
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toLocal8Bit());
    return true;
}
