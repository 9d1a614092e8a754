#include "ui/Art.h"

#include "ui/ArtPrerendered.h"
#include "ui/ArtRender.h"

#include <QByteArray>
#include <QImage>

#include <cstring>

namespace ui {
namespace {

const PrerenderedArt* findPrerendered(const QString& artName, QSize pixels)
{
    for (int i = 0; i < kPrerenderedArtCount; ++i) {
        const PrerenderedArt& art = kPrerenderedArt[i];
        if (art.width == pixels.width() && art.height == pixels.height() && artName == QLatin1String(art.name))
            return &art;
    }
    return nullptr;
}

QImage unpack(const PrerenderedArt& art)
{
    const QByteArray pixels = qUncompress(art.data, art.size);
    const qsizetype expected = qsizetype(art.width) * art.height * 4;
    if (pixels.size() != expected)
        return QImage();
    QImage image(art.width, art.height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < art.height; ++y)
        memcpy(image.scanLine(y), pixels.constData() + qsizetype(y) * art.width * 4, size_t(art.width) * 4);
    return image;
}

QList<ArtRequest>& requests()
{
    static QList<ArtRequest> made;
    return made;
}

}  // namespace

QList<ArtRequest> artRequests() { return requests(); }

QString artPath(const QString& artName) { return QStringLiteral(":/art/%1.svg").arg(artName); }

QPixmap artPixmap(const QString& artName, QSize pixels)
{
    if (pixels.isEmpty())
        return QPixmap();
    const PrerenderedArt* art = findPrerendered(artName, pixels);
    requests().append({artName, pixels, art != nullptr});
    if (art) {
        const QImage image = unpack(*art);
        if (!image.isNull())
            return QPixmap::fromImage(image);
    }
    return QPixmap::fromImage(renderArt(artPath(artName), pixels));
}

bool hasPrerenderedArt(const QString& artName, QSize pixels) { return findPrerendered(artName, pixels) != nullptr; }

}  // namespace ui
