#include "ui/Controls.h"

#include <algorithm>
#include <vector>

#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QtMath>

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
    // An exclusive button refuses to be unchecked while it is the group's choice.
    if (QButtonGroup* buttons = group(); buttons && buttons->exclusive()) {
        buttons->setExclusive(false);
        setChecked(false);
        buttons->setExclusive(true);
        return;
    }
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

namespace {

// Draws a check box or option button whose caption breaks onto further lines: the indicator
// centred on the left, the text in the rest of the box.
void paintWrapped(QAbstractButton* button, const QStyleOptionButton& option, QStyle::SubElement indicatorRect,
                  QStyle::PrimitiveElement indicator, QStyle::PixelMetric spacing)
{
    QPainter painter(button);
    QStyle* style = button->style();
    const QRect mark = style->subElementRect(indicatorRect, &option, button);
    QStyleOptionButton box = option;
    box.rect = QRect(mark.x(), (button->height() - mark.height()) / 2, mark.width(), mark.height());
    style->drawPrimitive(indicator, &box, &painter, button);
    const int textLeft = mark.right() + 1 + style->pixelMetric(spacing, &option, button);
    const QRect textRect(textLeft, 0, button->width() - textLeft, button->height());
    style->drawItemText(&painter, textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic,
                        button->palette(), button->isEnabled(), button->text(), QPalette::WindowText);
    if (button->hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(button);
        focus.rect = textRect.adjusted(-1, 1, 1, -1);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, button);
    }
}

}  // namespace

void OptionButton::setWordWrap(bool on)
{
    wordWrap_ = on;
    update();
}

void OptionButton::paintEvent(QPaintEvent* event)
{
    if (!wordWrap_) {
        QRadioButton::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, option, QStyle::SE_RadioButtonIndicator, QStyle::PE_IndicatorRadioButton,
                 QStyle::PM_RadioButtonLabelSpacing);
}

bool OptionButton::hitButton(const QPoint& pos) const
{
    return wordWrap_ ? rect().contains(pos) : QRadioButton::hitButton(pos);
}

void CheckBox::paintEvent(QPaintEvent* event)
{
    if (!wordWrap_) {
        QCheckBox::paintEvent(event);
        return;
    }
    QStyleOptionButton option;
    initStyleOption(&option);
    paintWrapped(this, option, QStyle::SE_CheckBoxIndicator, QStyle::PE_IndicatorCheckBox,
                 QStyle::PM_CheckBoxLabelSpacing);
}

void CheckBox::nextCheckState() { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }

bool CheckBox::hitButton(const QPoint& pos) const { return wordWrap_ ? rect().contains(pos) : QCheckBox::hitButton(pos); }

namespace {

// Assistive tools read a label as it is shown: without its access-key marker. Computed when
// asked, so that a round, which rewrites many captions, pays nothing for it.
class LabelAccessible final : public QAccessibleWidget {
public:
    explicit LabelAccessible(Label* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const auto* label = static_cast<const Label*>(widget());
            return label->accessibleName().isEmpty() ? label->shownText() : label->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* labelAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("ui::Label") && object && object->isWidgetType())
        return new LabelAccessible(static_cast<Label*>(object));
    return nullptr;
}

}  // namespace

Label::Label(const QString& objectName, QWidget* parent) : QLabel(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(labelAccessible);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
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
    if (caption == text())
        return;
    // Assistive tools read the caption through the label's own accessible interface, which
    // drops the access-key marker as shown.
    setText(caption);
    if (autoSize_)
        adjustSize();
    update();
}

QString Label::shownText() const { return withoutAccessMarkers(text()); }

namespace {

// Sizes of texts already measured, per font: counters and sentences recur across labels.
QSize measureText(const QFont& font, const QString& text)
{
    struct Measured {
        QFont font;
        QHash<QString, QSize> sizes;
    };
    static std::vector<Measured> cache;
    auto entry = std::find_if(cache.begin(), cache.end(), [&font](const Measured& m) { return m.font == font; });
    if (entry == cache.end()) {
        cache.push_back({font, {}});
        entry = cache.end() - 1;
    }
    auto found = entry->sizes.constFind(text);
    if (found != entry->sizes.constEnd())
        return found.value();
    const QFontMetrics metrics(font);
    // A line without markers or breaks, as every counter is, needs only its advance: a whole
    // text layout costs several times as much.
    const bool plainLine = std::none_of(text.begin(), text.end(), [](QChar c) {
        return c == u'&' || c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator;
    });
    // Rounded up as a layout's width is, so that no pixel of the text is cut.
    const QSize textSize = plainLine ? QSize(qCeil(QFontMetricsF(font).horizontalAdvance(text)), metrics.height())
                                     : metrics.size(Qt::TextShowMnemonic, text);
    const QSize size(textSize.width(), qMax(textSize.height(), metrics.height()));
    // Bounded: a long game writes ever new counter values.
    if (entry->sizes.size() > 4096)
        entry->sizes.clear();
    entry->sizes.insert(text, size);
    return size;
}

}  // namespace

QSize Label::sizeHint() const
{
    if (!measured_ || measuredText_ != text()) {
        const QMargins m = contentsMargins();
        measuredSize_ = measureText(font(), text()).grownBy(m);
        measuredText_ = text();
        measured_ = true;
    }
    return measuredSize_;
}

void Label::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        measured_ = false;
        if (autoSize_)
            adjustSize();
    }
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
