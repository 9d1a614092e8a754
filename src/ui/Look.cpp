#include "ui/Look.h"

#include <QFontDatabase>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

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

namespace {

// An icon of our art that parses its SVG only when it is first drawn: a window icon that no
// window system asks for, and a fallback behind a theme's icon, then cost nothing.
class ArtIconEngine final : public QIconEngine {
public:
    explicit ArtIconEngine(QString path) : path_(std::move(path)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    QIconEngine* clone() const override { return new ArtIconEngine(path_); }
    QString key() const override { return QStringLiteral("ArtIconEngine"); }
    bool isNull() override { return false; }

private:
    const QIcon& icon()
    {
        if (!icon_)
            icon_ = QIcon(path_);
        return *icon_;
    }

    QString path_;
    std::optional<QIcon> icon_;
};

}  // namespace

QIcon artIcon(const QString& artName) { return QIcon(new ArtIconEngine(QStringLiteral(":/art/%1.svg").arg(artName))); }

QIcon themedIcon(const QString& themeName, const QString& artName)
{
    return QIcon::fromTheme(themeName, artIcon(artName));
}

}  // namespace ui
