#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct chmFile;

// An open compiled help file, read through chmlib. Paths inside it start with "/" and
// compare without regard to case, as the format wants.
namespace help {

class ChmArchive {
public:
    // nullptr for anything but a regular file that chmlib takes for a compiled help file.
    static std::unique_ptr<ChmArchive> open(const QString& fileName);
    ~ChmArchive();
    ChmArchive(const ChmArchive&) = delete;
    ChmArchive& operator=(const ChmArchive&) = delete;

    // nullopt when the file holds no such object, or a larger one than a help page can be.
    std::optional<QByteArray> read(const QString& path) const;
    // The ordinary files, without the archive's own bookkeeping ("#", "$" and "::" names).
    QStringList files() const;

    static constexpr qint64 kMaxObjectSize = 64 * 1024 * 1024;

private:
    explicit ChmArchive(chmFile* handle) : m_handle(handle) {}
    chmFile* m_handle;
};

}  // namespace help
