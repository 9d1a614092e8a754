#include "ui/Picture.h"

#include <QCoreApplication>
#include <QHash>
#include <QMouseEvent>
#include <QPixmap>
#include <QPainter>
#include <QSvgRenderer>

namespace ui {

QSvgRenderer* artRenderer(const QString& artName)
{
    // Renderers live as long as the application, shared by every window that shows them.
    static QHash<QString, QSvgRenderer*> cache;
    auto found = cache.constFind(artName);
    if (found != cache.constEnd())
        return found.value();
    auto* renderer = new QSvgRenderer(QStringLiteral(":/art/%1.svg").arg(artName), QCoreApplication::instance());
    cache.insert(artName, renderer);
    return renderer;
}

Picture::Picture(const QString& objectName, const QString& artName, const QString& description, QWidget* parent)
    : QWidget(parent), artName_(artName)
{
    setObjectName(objectName);
    setAccessibleName(description);
    setAttribute(Qt::WA_TranslucentBackground);
}

void Picture::paintEvent(QPaintEvent*)
{
    // Rendered once per picture, size and screen scale; later paints copy the pixmap.
    static QHash<QString, QPixmap> rendered;
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1@%2x%3*%4").arg(artName_).arg(width()).arg(height()).arg(ratio);
    auto found = rendered.constFind(key);
    if (found == rendered.constEnd()) {
        // Parsed on first paint: most pictures start hidden or outside the narrow window.
        if (!renderer_)
            renderer_ = artRenderer(artName_);
        QPixmap pixmap(size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        if (renderer_->isValid()) {
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            QSizeF picture = renderer_->defaultSize();
            picture.scale(size(), Qt::KeepAspectRatio);
            renderer_->render(&painter, QRectF((width() - picture.width()) / 2.0, (height() - picture.height()) / 2.0,
                                               picture.width(), picture.height()));
        }
        found = rendered.insert(key, pixmap);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, found.value());
}

void Picture::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void Picture::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        emit DblClick();
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace ui
