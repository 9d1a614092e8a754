#include "ui/ArtRender.h"

#include <QPainter>
#include <QSvgRenderer>

namespace ui {

QImage renderArt(QSvgRenderer& renderer, QSize pixels)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    if (!renderer.isValid() || pixels.isEmpty())
        return image;
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF picture = renderer.defaultSize();
    picture.scale(QSizeF(pixels), Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF((pixels.width() - picture.width()) / 2.0,
                                     (pixels.height() - picture.height()) / 2.0, picture.width(), picture.height()));
    return image;
}

}  // namespace ui
