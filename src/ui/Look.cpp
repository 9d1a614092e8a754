#include "ui/Look.h"

#include <QStringList>

namespace ui {

QFont designFont(Face face, qreal pointSize, bool bold)
{
    QFont font;
    switch (face) {
    case Face::SansSerif:
        font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                          QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        font.setStyleHint(QFont::SansSerif);
        break;
    case Face::Arial:
        font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans"),
                          QStringLiteral("Sans Serif")});
        font.setStyleHint(QFont::SansSerif);
        break;
    case Face::TimesNewRoman:
        font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                          QStringLiteral("DejaVu Serif"), QStringLiteral("Serif")});
        font.setStyleHint(QFont::Serif);
        break;
    }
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
