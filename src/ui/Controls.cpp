#include "ui/Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace ui {

OptionButton::OptionButton(const QString& objectName, const QString& caption, QWidget* parent)
    : QRadioButton(caption, parent)
{
    setObjectName(objectName);
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            emit Click();
    });
}

void OptionButton::setValue(bool selected)
{
    if (selected) {
        setChecked(true);
        return;
    }
    if (!isChecked())
        return;
    // An auto-exclusive button refuses to be unchecked while it is the group's choice.
    const bool exclusive = autoExclusive();
    setAutoExclusive(false);
    setChecked(false);
    setAutoExclusive(exclusive);
}

CheckBox::CheckBox(const QString& objectName, const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent)
{
    setObjectName(objectName);
    connect(this, &QCheckBox::stateChanged, this, [this] { emit Click(); });
}

void CheckBox::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

void CheckBox::paintEvent(QPaintEvent* event)
{
    if (!wordWrap_) {
        QCheckBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    QStyleOptionButton box = option;
    box.rect = QRect(indicator.x(), (height() - indicator.height()) / 2, indicator.width(), indicator.height());
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
    const int textLeft = indicator.right() + 1 + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    const QRect textRect(textLeft, 0, width() - textLeft, height());
    style()->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                          palette(), isEnabled(), text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect.adjusted(-1, 1, 1, -1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}

void CheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

bool CheckBox::hitButton(const QPoint& pos) const { return wordWrap_ ? rect().contains(pos) : QCheckBox::hitButton(pos); }

Label::Label(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    setObjectName(objectName);
    setTextFormat(Qt::PlainText);
}

void Label::setAutoSize(bool on)
{
    autoSize_ = on;
    if (on)
        adjustSize();
}

void Label::setCaption(const QString& caption)
{
    setText(caption);
    setAccessibleName(withoutAccessMarkers(caption));
    if (autoSize_)
        adjustSize();
    update();
}

QString Label::shownText() const { return withoutAccessMarkers(text()); }

QSize Label::sizeHint() const
{
    const QSize textSize = fontMetrics().size(Qt::TextShowMnemonic, text());
    const QMargins m = contentsMargins();
    return {textSize.width() + m.left() + m.right(), qMax(textSize.height(), fontMetrics().height()) + m.top() + m.bottom()};
}

QSize Label::minimumSizeHint() const { return sizeHint(); }

void Label::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const int wrap = wordWrap() ? int(Qt::TextWordWrap) : 0;
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextShowMnemonic | wrap, palette(),
                          isEnabled(), text(), foregroundRole());
}

void Label::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit Click();
        event->accept();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

QString withoutAccessMarkers(const QString& caption)
{
    QString shown;
    shown.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            if (i + 1 < caption.size() && caption.at(i + 1) == u'&') {
                shown += u'&';
                ++i;
            }
            continue;
        }
        shown += caption.at(i);
    }
    return shown;
}

}  // namespace ui
