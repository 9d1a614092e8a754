#include "ui/Look.h"

#include <QFontDatabase>
#include <QStringList>

#include <initializer_list>

namespace ui {

namespace {

// The designed faces are rarely installed off Windows. Pick the first family this system has,
// once: a font naming missing families first sends every text through the fallback search.
// The layout was drawn for Arial's metrics, which Liberation Sans and Liberation Serif copy
// (Debian's fonts-liberation2); DejaVu, about a tenth wider, is the last resort, since with it
// headings run into the line beside them and short lines wrap.
QString installedFamily(Face face)
{
    const auto firstInstalled = [](std::initializer_list<const char*> families, const char* generic) {
        // The list of installed families is far cheaper than asking for one name at a time,
        // which resolves aliases through fontconfig.
        static const QStringList installed = QFontDatabase::families();
        for (const char* family : families) {
            const QString name = QString::fromLatin1(family);
            if (installed.contains(name, Qt::CaseInsensitive))
                return name;
        }
        return QString::fromLatin1(generic);
    };
    switch (face) {
    case Face::Arial: {
        static const QString family = firstInstalled({"Arial", "Liberation Sans", "DejaVu Sans"}, "Sans Serif");
        return family;
    }
    case Face::TimesNewRoman: {
        static const QString family =
            firstInstalled({"Times New Roman", "Liberation Serif", "DejaVu Serif"}, "Serif");
        return family;
    }
    case Face::SansSerif:
        break;
    }
    static const QString family = firstInstalled(
        {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arial", "DejaVu Sans"}, "Sans Serif");
    return family;
}

}  // namespace

QFont designFont(Face face, qreal pointSize, bool bold)
{
    QFont font(installedFamily(face));
    font.setStyleHint(face == Face::TimesNewRoman ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

QIcon artIcon(const QString& artName) { return QIcon(QStringLiteral(":/art/%1.svg").arg(artName)); }

QIcon themedIcon(const QString& themeName, const QString& artName)
{
    return QIcon::fromTheme(themeName, artIcon(artName));
}

}  // namespace ui
