#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <optional>

// A small layer over the Windows registry, enough to write the game file type's class
// entries and to keep the system's list of help files. The calls go through a replaceable backend: the system's registry on
// Windows, an in-memory registry everywhere else and in tests.
namespace files {

// An open key as the system hands it out; the predefined keys below are already open.
using RegistryKey = quintptr;

// The values the system gives its predefined keys, widened with their sign as the
// system's own headers do, so that a handle passes through unchanged on 64-bit builds.
inline constexpr RegistryKey kClassesRootKey = RegistryKey(qintptr(qint32(0x80000000u)));
inline constexpr RegistryKey kCurrentUserKey = RegistryKey(qintptr(qint32(0x80000001u)));
inline constexpr RegistryKey kLocalMachineKey = RegistryKey(qintptr(qint32(0x80000002u)));
inline constexpr RegistryKey kUsersKey = RegistryKey(qintptr(qint32(0x80000003u)));
inline constexpr RegistryKey kCurrentConfigKey = RegistryKey(qintptr(qint32(0x80000005u)));
inline constexpr RegistryKey kDynDataKey = RegistryKey(qintptr(qint32(0x80000006u)));

inline constexpr quint32 kRegSz = 1;
inline constexpr quint32 kRegDword = 4;

// Query value, set value, create subkey, enumerate subkeys, notify and create link:
// every specific right of a key and none of the standard rights.
inline constexpr quint32 kRegistryAccess = 0x3F;
inline constexpr quint32 kRegistryQueryValue = 0x1;
inline constexpr quint32 kRegistrySetValue = 0x2;
inline constexpr quint32 kRegistryCreateSubKey = 0x4;
// Reading a key and its values: the standard read-control right with query value,
// enumerate subkeys and notify.
inline constexpr quint32 kRegistryRead = 0x20019;
// Every right, the standard ones included.
inline constexpr quint32 kRegistryAllAccess = 0xF003F;

inline constexpr qint32 kRegistryOk = 0;
inline constexpr qint32 kRegistryNotFound = 2;
inline constexpr qint32 kRegistryAccessDenied = 5;
inline constexpr qint32 kRegistryInvalidHandle = 6;
inline constexpr qint32 kRegistryMoreData = 234;
inline constexpr qint32 kRegistryNoMoreItems = 259;

// The calls of the system's registry that the layer needs, with its result codes.
class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;
    // Creates subKey (and the keys on its path) under parent, or opens it when it exists.
    virtual qint32 createKey(RegistryKey parent, const QString& subKey, quint32 access, RegistryKey* result) = 0;
    virtual qint32 openKey(RegistryKey parent, const QString& subKey, quint32 access, RegistryKey* result) = 0;
    // An empty valueName addresses the key's default value.
    virtual qint32 setValue(RegistryKey key, const QString& valueName, quint32 type, const QByteArray& data) = 0;
    virtual qint32 closeKey(RegistryKey key) = 0;
    // The value at index (from 0) of an open key, opened with the right to query values;
    // kRegistryNoMoreItems past the last one. The data as stored, a text's NUL included.
    // Backends that only ever write keep the defaults: no values, nothing deleted.
    virtual qint32 enumValue(RegistryKey key, quint32 index, QString* name, quint32* type, QByteArray* data);
    virtual qint32 deleteValue(RegistryKey key, const QString& valueName);
};

// A registry held in memory, with the system's rules where the layer relies on them:
// key names compare without regard to case, a handle only writes when it was opened
// with the right to set values, and a missing key cannot be opened.
class MemoryRegistry : public RegistryBackend {
public:
    struct Value {
        quint32 type = 0;
        QByteArray data;
    };

    qint32 createKey(RegistryKey parent, const QString& subKey, quint32 access, RegistryKey* result) override;
    qint32 openKey(RegistryKey parent, const QString& subKey, quint32 access, RegistryKey* result) override;
    qint32 setValue(RegistryKey key, const QString& valueName, quint32 type, const QByteArray& data) override;
    qint32 closeKey(RegistryKey key) override;
    qint32 enumValue(RegistryKey key, quint32 index, QString* name, quint32* type, QByteArray* data) override;
    qint32 deleteValue(RegistryKey key, const QString& valueName) override;

    // Paths are full, from the predefined key: "HKEY_CURRENT_USER\Software\Classes".
    bool hasKey(const QString& path) const;
    std::optional<Value> value(const QString& keyPath, const QString& valueName) const;
    // Every key that exists, with the spelling it was created with.
    QStringList keyPaths() const;
    // The access mask of every create and open, in call order.
    QList<quint32> requestedAccess() const { return m_requestedAccess; }
    int openKeyCount() const { return int(m_open.size()); }

private:
    struct NamedValue {
        // The spelling the value was last written with, which enumeration gives back.
        QString name;
        Value value;
    };
    struct Key {
        QString path;
        // Folded value name -> value.
        QMap<QString, NamedValue> values;
    };
    struct Handle {
        QString foldedPath;
        quint32 access = 0;
    };

    std::optional<QString> resolve(RegistryKey parent, const QString& subKey, QString* spelledPath) const;
    RegistryKey handOut(const QString& foldedPath, quint32 access);

    QMap<QString, Key> m_keys;
    QHash<RegistryKey, Handle> m_open;
    QList<quint32> m_requestedAccess;
    RegistryKey m_nextHandle = 1;
};

// The backend every call below uses. setRegistryBackend returns the previous one;
// nullptr puts the platform's own back. The layer never owns a backend.
RegistryBackend& registryBackend();
RegistryBackend* setRegistryBackend(RegistryBackend* backend);

// An open predefined key and a path below it that the layer treats as its root.
struct RegistryRoot {
    RegistryKey hive = kCurrentUserKey;
    QString path;
};

// The per-user classes branch, HKEY_CURRENT_USER\Software\Classes. The shell merges it
// into HKEY_CLASSES_ROOT, and unlike HKEY_CLASSES_ROOT itself a user without
// administrator rights may write it.
RegistryRoot classesRoot();

// Creates subKey below root (with the keys on its path) or opens it, and closes it again.
void CreateRegistryKey(const QString& subKey, const RegistryRoot& root);
// Opens keyName below classesRoot(), stores value with SetRegistryValue, closes the key.
void SetKeyValue(const QString& keyName, const QString& valueName, const QVariant& value, quint32 type);
// REG_SZ: the text in a single-byte code page plus one NUL; REG_DWORD: 4 bytes, low byte
// first; any other type stores nothing and gives 0. Otherwise the registry's result code.
qint32 SetRegistryValue(RegistryKey key, const QString& valueName, quint32 type, const QVariant& value);

}  // namespace files
