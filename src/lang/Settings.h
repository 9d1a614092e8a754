#pragma once

#include <QString>

// The per-user preference store: application "Zorvane", section "Startup".
// Values are plain strings compared exactly by their readers; nothing here trims,
// folds case or repairs a value.
namespace lang {

QString readSetting(const QString& key, const QString& defaultValue);
void writeSetting(const QString& key, const QString& value);

// The seven preferences the Options dialog edits, as strings straight from the store.
struct Preferences {
    QString onePOnly, cheatAllow, clrHides, langOverride, statsClr, startLang, statsMore;
};

// What every reader passes for an absent key; also what the Options dialog's Default stores.
Preferences defaultPreferences();
Preferences readPreferences();
// Writes the seven keys in their fixed order: onePOnly, cheatAllow, clrHides, langOverride,
// statsClr, startLang, statsMore.
void writePreferences(const Preferences& values);

}  // namespace lang
