#include "ui/Look.h"

#include "ui/Art.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <utility>

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <dlfcn.h>
#endif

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

std::mutex readerMutex;
std::thread reader;

void awaitFontConfiguration()
{
    const std::lock_guard lock(readerMutex);
    if (reader.joinable())
        reader.join();
}

}  // namespace

FontConfigurationReader::FontConfigurationReader()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Qt's font database calls FcInit when first filled, which parses the configuration and
    // maps the font caches unless that has happened; fontconfig is thread-safe. Qt links the
    // library already, so it is looked up in the process rather than linked a second time.
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    const std::lock_guard lock(readerMutex);
    if (!reader.joinable())
        reader = std::thread([init] { init(); });
#endif
}

FontConfigurationReader::~FontConfigurationReader() { awaitFontConfiguration(); }

QFont designFont(Face face, qreal pointSize, bool bold)
{
    // Two threads reading the configuration at once would each read all of it.
    awaitFontConfiguration();
    QFont font(installedFamily(face));
    font.setStyleHint(face == Face::TimesNewRoman ? QFont::Serif : QFont::SansSerif);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

namespace {

// An icon of our art, drawn only when first asked for: a window icon that no window system asks
// for, and a fallback behind a theme's icon, then cost nothing. It takes the pictures' drawings
// (the build's copies at the usual sizes) and keeps what it has drawn per size, scale and mode;
// modes other than Normal are derived by the style, as for any icon.
class ArtIconEngine final : public QIconEngine {
public:
    explicit ArtIconEngine(QString artName) : artName_(std::move(artName)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        const QPixmap drawn = scaledPixmap(rect.size() * scale, mode, state, scale);
        painter->drawPixmap(rect, drawn);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }
    // size is in device pixels, the logical size times scale.
    QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        if (pixels.isEmpty())
            return QPixmap();
        const QString key =
            QStringLiteral("%1x%2/%3*%4").arg(pixels.width()).arg(pixels.height()).arg(int(mode)).arg(scale);
        auto found = drawn_.constFind(key);
        if (found != drawn_.constEnd())
            return found.value();

        QPixmap pixmap = artPixmap(artName_, pixels);
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        pixmap.setDevicePixelRatio(scale);
        drawn_.insert(key, pixmap);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {}; }
    QIconEngine* clone() const override { return new ArtIconEngine(artName_); }
    QString key() const override { return QStringLiteral("ArtIconEngine"); }
    bool isNull() override { return false; }

private:
    QString artName_;
    QHash<QString, QPixmap> drawn_;
};

// Whether what an icon draws in a box of the size fills it: three quarters of its width or
// of its height at least, as a toolbar's pictures do.
bool fillsItsBox(const QIcon& icon, const QSize& size)
{
    const QImage drawn = icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    int left = drawn.width();
    int right = -1;
    int top = drawn.height();
    int bottom = -1;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            if (qAlpha(line[x]) > 0x40) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return false;
    return (right - left + 1) * 4 >= size.width() * 3 || (bottom - top + 1) * 4 >= size.height() * 3;
}

// A desktop theme's icon where it fills its box at the size asked for; where it does not (a
// theme's small glyph meant for the end of a text field, say, which a toolbar would show as a
// speck) our own drawing at that size. Decided once per size, when first drawn.
class ThemeOrArtIconEngine final : public QIconEngine {
public:
    ThemeOrArtIconEngine(QIcon theme, QString artName)
        : theme_(std::move(theme)), art_(new ArtIconEngine(artName)), artName_(std::move(artName))
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        chosen(rect.size()).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return chosen(size).pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        const QSize logical = scale > 0 ? (QSizeF(pixels) / scale).toSize() : pixels;
        return chosen(logical).pixmap(logical, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return chosen(size).actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return theme_.availableSizes(mode, state);
    }
    QString iconName() override { return theme_.name(); }
    QIconEngine* clone() const override { return new ThemeOrArtIconEngine(theme_, artName_); }
    QString key() const override { return QStringLiteral("ThemeOrArtIconEngine"); }
    bool isNull() override { return false; }

private:
    const QIcon& chosen(const QSize& size)
    {
        if (size.isEmpty())
            return art_;
        const QString key = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        auto found = themeFills_.constFind(key);
        if (found == themeFills_.constEnd())
            found = themeFills_.insert(key, fillsItsBox(theme_, size));
        return found.value() ? theme_ : art_;
    }

    QIcon theme_;
    QIcon art_;
    QString artName_;
    QHash<QString, bool> themeFills_;
};

}  // namespace

QIcon artIcon(const QString& artName) { return QIcon(new ArtIconEngine(artName)); }

QIcon themedIcon(const QString& themeName, const QString& artName)
{
    // hicolor is the theme every desktop falls back on, and the one a window system without a
    // desktop names: it holds programs' own icons, not the standard action names, so asking it
    // parses its whole index (thousands of lines, a fifth of an X start) to find nothing. Only
    // a desktop's own theme can answer.
    const QString desktopTheme = QIcon::themeName();
    if (desktopTheme.isEmpty() || desktopTheme == QLatin1String("hicolor"))
        return artIcon(artName);
    QIcon theme = QIcon::fromTheme(themeName);
    if (theme.isNull())
        return artIcon(artName);
    return QIcon(new ThemeOrArtIconEngine(std::move(theme), artName));
}

}  // namespace ui
