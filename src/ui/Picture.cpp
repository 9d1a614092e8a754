#include "ui/Picture.h"

#include <QCoreApplication>
#include <QHash>
#include <QMouseEvent>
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
    // Parsed on first paint: most pictures start hidden or outside the narrow window.
    if (!renderer_)
        renderer_ = artRenderer(artName_);
    if (!renderer_->isValid())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QSizeF picture = renderer_->defaultSize();
    picture.scale(size(), Qt::KeepAspectRatio);
    const QRectF target((width() - picture.width()) / 2.0, (height() - picture.height()) / 2.0, picture.width(),
                        picture.height());
    renderer_->render(&painter, target);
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
