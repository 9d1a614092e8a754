#include "ui/Announcer.h"

#include "ui/Accessible.h"

#include <QAccessible>
#include <QWidget>

namespace ui {

namespace {

const QString kAnnouncement = QStringLiteral("announcement");

}  // namespace

QWidget* announcementOf(QWidget* window)
{
    return window->window()->findChild<QWidget*>(kAnnouncement, Qt::FindDirectChildrenOnly);
}

void announce(QWidget* window, const QString& sentence)
{
    if (sentence.isEmpty())
        return;
    QWidget* notice = announcementOf(window);
    if (!notice) {
        // A notification before it joins the window: an assistive tool that meets it there
        // keeps the interface it first made.
        notice = new QWidget;
        accessible::setAnnouncement(notice, sentence);
        notice->setParent(window->window());
        notice->setObjectName(kAnnouncement);
        notice->setFocusPolicy(Qt::NoFocus);
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setGeometry(0, 0, 0, 0);
        // Never shown: showing or hiding a child has the window work out its children's clip
        // again, at a cost that grows with the rounds played.
        notice->hide();
    }
    accessible::setAnnouncement(notice, sentence);
    QAccessibleEvent showing(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&showing);
}

}  // namespace ui
