#pragma once

#include <QString>

// The per-user preference store: application "Zorvane", section "Startup".
// Values are plain strings compared exactly by their readers; nothing here trims,
// folds case or repairs a value.
namespace lang {

QString readSetting(const QString& key, const QString& defaultValue);
void writeSetting(const QString& key, const QString& value);

}  // namespace lang
