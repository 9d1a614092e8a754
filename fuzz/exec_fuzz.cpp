// The Exec line of the desktop entry that opens game files names the running program,
// whatever its path holds. The entry must read back, through the Desktop Entry rules, as
// exactly that program and the file's field code: no line, key or argument more or less.
#include "files/FileTypeRegistration.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

void require(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Values of type string: no control characters, and the escapes \s \n \t \r \\ only.
std::optional<QString> unescapeString(const QString& value)
{
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value[i].unicode();
        if (c < 0x20 || c == 0x7F)
            return std::nullopt;
        if (c != u'\\') {
            text += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case u's': text += u' '; break;
        case u'n': text += u'\n'; break;
        case u't': text += u'\t'; break;
        case u'r': text += u'\r'; break;
        case u'\\': text += u'\\'; break;
        default: return std::nullopt;
        }
    }
    return text;
}

bool isReserved(QChar c)
{
    return QStringView(u" \t\n\"'\\><~|&;$*?#()`").contains(c);
}

// The Exec key's arguments with their quoting undone and "%%" read as "%"; a field code
// stays as written. Nothing for a line the rules do not allow.
std::optional<QStringList> execArguments(const QString& line)
{
    QStringList arguments;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        if (line[i] == u' ') {
            ++i;
            continue;
        }
        QString argument;
        if (line[i] == u'"') {
            for (++i;; ++i) {
                if (i == n)
                    return std::nullopt;
                const QChar c = line[i];
                if (c == u'"')
                    break;
                if (c == u'\\') {
                    if (i + 1 == n || !QStringView(u"\"`$\\").contains(line[i + 1]))
                        return std::nullopt;
                    argument += line[++i];
                } else if (c == u'`' || c == u'$') {
                    return std::nullopt;
                } else {
                    argument += c;
                }
            }
            ++i;
            if (i < n && line[i] != u' ')
                return std::nullopt;
            // No field code inside quotes, only the escaped percent sign.
            QString unpercented;
            for (qsizetype j = 0; j < argument.size(); ++j) {
                if (argument[j] == u'%') {
                    if (j + 1 == argument.size() || argument[j + 1] != u'%')
                        return std::nullopt;
                    ++j;
                }
                unpercented += argument[j];
            }
            arguments.append(unpercented);
        } else {
            for (; i < n && line[i] != u' '; ++i) {
                if (isReserved(line[i]))
                    return std::nullopt;
                argument += line[i];
            }
            arguments.append(argument);
        }
    }
    return arguments;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A program path as Qt hands it over: decoded, so never a lone surrogate.
    const QString program = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));

    const QByteArray entry = files::openerDesktopEntry(program);
    // A string value has no way to hold any other control character.
    const bool expressible = std::none_of(program.begin(), program.end(), [](QChar c) {
        return (c.unicode() < 0x20 && c != u'\n' && c != u'\t' && c != u'\r') || c.unicode() == 0x7F;
    });
    if (!expressible) {
        require(entry.isEmpty() && files::desktopExecArgument(program).isEmpty(), "no entry for what none can name");
        return 0;
    }
    require(entry.endsWith('\n'), "the entry ends its last line");
    const QList<QByteArray> lines = entry.chopped(1).split('\n');
    require(lines.size() == 9, "the program's name adds no line to the entry");
    QList<QByteArray> execLines;
    for (const QByteArray& line : lines) {
        require(!line.contains('\r'), "no carriage return in the entry");
        if (line.startsWith("Exec="))
            execLines.append(line);
    }
    require(execLines.size() == 1, "one Exec key");

    const QString value = QString::fromUtf8(execLines.first().mid(5));
    require(value.toUtf8() == execLines.first().mid(5), "the entry is UTF-8");
    require(value == files::desktopExecArgument(program) + QStringLiteral(" %f"), "Exec names the quoted program");

    const std::optional<QString> unescaped = unescapeString(value);
    require(unescaped.has_value(), "the Exec value is a valid string value");
    const std::optional<QStringList> arguments = execArguments(*unescaped);
    require(arguments.has_value(), "the Exec value follows the quoting rules");
    require(*arguments == QStringList({program, QStringLiteral("%f")}), "Exec reads back as the program and %f");
    return 0;
}
